// The daily game in the whole game: the modes page's Daily button, the day's seeded timed board,
// one game a day, and its end window leading to the day's leaderboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardScene.h"
#include "board/MainPage.h"
#include "data/DailyChallenge.h"
#include "data/GameData.h"
#include "scene/host/Device.h"
#include "scene/render/RenderOffscreen.h"
#include "shell/DailyGame.h"
#include "support/Screenshots.h"
#include "text/GameScoreScript.h"
#include "windows/ModeOverWin.h"

namespace {

using mainpage_test::BoardScene;

class DailyScene : public BoardScene {
 protected:
  void SetUp() override {
    scene::setUtcDateTimeProvider([this] { return now; });
    dailygame::setHooks({{}, [this](const std::string& day) { boards.push_back(day); }});
  }
  void TearDown() override {
    dailygame::resetForTests();
    scene::setUtcDateTimeProvider({});
  }
  MainPage* openDaily() {
    if (MenuPage* menu = shown<MenuPage>()) {
      tapNode(menu->ModesButton->node());
      hw.run(0.8);
    }
    ModesPage* modes = shown<ModesPage>();
    if (!modes || !modes->Daily) return nullptr;
    if (const auto path = testsupport::requestedShotPath("daily_modes_page.png")) {
      scene::OffscreenRenderer shot({480, 800});
      shot.draw(hw.world());
      EXPECT_TRUE(shot.savePng(*path));
    }
    tapNode(modes->Daily->node());
    hw.run(0.8);
    MainPage* page = shown<MainPage>();
    if (page) hw.run(0.4);
    return page;
  }
  std::vector<int> gems(const MainPage& page) const {
    std::vector<int> out;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const Cell* g = page.board.cellAt({r, c}).get();
        out.push_back(g ? g->getType() : -1);
      }
    return out;
  }
  scene::LocalDateTime now{2027, 1, 3, 23, 30, 0, 0};
  std::vector<std::string> boards;  // leaderboards asked for
};

TEST_F(DailyScene, TheDailyButtonOpensTodaysTimedBoardOnceADay) {
  GameData::SaveIntPrefs("HIGHSCORES_1", 10);  // a timed best, below any daily score
  MainPage* page = openDaily();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->mode, GameMode::Timed);
  EXPECT_EQ(page->dailyDay, "2027-01-03");
  EXPECT_EQ(page->board.levelHigh, 0) << "no record note in a daily game";
  EXPECT_EQ(daily::load().state, daily::State::Playing);
  const std::vector<int> first = gems(*page);

  // The clock runs out; the score passes the timed best with no note over the board.
  hw.run(59);
  page->setLevelScore(300);
  EXPECT_FALSE(page->newRecordObj);
  hw.run(3);
  ModeOverWin* win = page->ModeOverWinObj.get();
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(win->m_daily);
  EXPECT_EQ(win->ScoreNum->crrrentScore, 300);
  EXPECT_EQ(win->BestNum->crrrentScore, 300);
  const daily::Record r = daily::load();
  EXPECT_EQ(r.state, daily::State::Finished);
  EXPECT_EQ(r.score, 300);
  EXPECT_EQ(GameData::Prefs().getInt("HIGHSCORES_1", 0), 10) << "the timed best is its own";
  hw.run(1);
  if (const auto path = testsupport::requestedShotPath("daily_time_up.png")) {
    scene::OffscreenRenderer shot({480, 800});
    shot.draw(hw.world());
    EXPECT_TRUE(shot.savePng(*path));
  }

  // Its first button leads to the modes page with the day's leaderboard.
  tapNode(win->PlayAgain->node());
  hw.run(1.3);
  ModesPage* modes = shown<ModesPage>();
  ASSERT_NE(modes, nullptr);
  ASSERT_EQ(boards, std::vector<std::string>{"2027-01-03"});

  // Played today: Daily shows the leaderboard again, and no board.
  tapNode(modes->Daily->node());
  hw.run(1);
  EXPECT_NE(shown<ModesPage>(), nullptr);
  EXPECT_EQ(boards.size(), 2u);

  // The next day: another board.
  now = {2027, 1, 4, 0, 5, 0, 1};
  tapNode(modes->Daily->node());
  hw.run(1.2);
  MainPage* next = shown<MainPage>();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->dailyDay, "2027-01-04");
  EXPECT_NE(gems(*next), first);
  EXPECT_EQ(daily::load().best, 300) << "the best daily score stays";
}

}  // namespace
