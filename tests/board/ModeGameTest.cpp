// The timed and endless games in the whole game: reached from the menu's modes page, played
// through the pointer, ended by the clock or by the last swap, each keeping its own best.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "board/BoardScene.h"
#include "board/ClockBar.h"
#include "board/MainPage.h"
#include "board/ProgressBar.h"
#include "data/GameData.h"
#include "display/Motion.h"
#include "scene/core/Camera.h"
#include "scene/render/RenderOffscreen.h"
#include "shell/HighPage.h"
#include "support/Screenshots.h"
#include "text/GameScoreScript.h"
#include "windows/ModeOverWin.h"
#include "windows/PausedWin.h"
#include "windows/newRecordWin.h"

namespace {

using mainpage_test::BoardScene;

class ModeGame : public BoardScene {
 protected:
  void shot(const std::string& name) {
    scene::OffscreenRenderer r({480, 800});
    ASSERT_TRUE(r.ok());
    r.draw(hw.world());
    EXPECT_TRUE(r.savePng(testsupport::shotPath(name)));
  }
  // Frames until the board is still, at most `seconds`.
  void settle(MainPage& page, double seconds = 10) {
    for (int f = 0; f < static_cast<int>(seconds * 60) && !page.board.atRest(); ++f)
      hw.step(1, kFrame);
  }
  std::vector<int> gemTypes(const MainPage& page) const {
    std::vector<int> out;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const Cell* g = page.board.cellAt({r, c}).get();
        out.push_back(g ? g->getType() : -1);
      }
    return out;
  }
  static bool active(const scene::Node& n) { return n.activeInHierarchy(); }
};

TEST_F(ModeGame, TheMenusFourthButtonOpensTheModesWithEachBest) {
  GameData::SaveIntPrefs("HIGHSCORES_1", 1234);
  GameData::SaveIntPrefs("HIGHSCORES_2", 567);
  MenuPage* menu = shown<MenuPage>();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->ModesButton);
  // Under the three, which keep their order.
  const float y = menu->ModesButton->node().position().y;
  EXPECT_LT(y, menu->HighScoreButton->node().position().y);
  EXPECT_LT(menu->HighScoreButton->node().position().y, menu->HelpButton->node().position().y);
  EXPECT_LT(menu->HelpButton->node().position().y, menu->PlayButton->node().position().y);
  shot("menu_with_modes.png");

  tapNode(menu->ModesButton->node());
  hw.run(0.8);
  ModesPage* modes = shown<ModesPage>();
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->entry(GameMode::Timed)->BestNum->crrrentScore, 1234);
  EXPECT_EQ(modes->entry(GameMode::Endless)->BestNum->crrrentScore, 567);
  EXPECT_EQ(modes->entry(GameMode::Level), nullptr);
  shot("modes_page.png");

  tapNode(modes->Back->node());
  hw.run(0.8);
  EXPECT_NE(shown<MenuPage>(), nullptr);
}

TEST_F(ModeGame, ATimedBoardIsOpenAndItsClockStopsForPauseAndWindows) {
  MainPage* page = openMode(GameMode::Timed);
  ASSERT_NE(page, nullptr);
  MainPage::Board& b = page->board;
  EXPECT_EQ(page->mode, GameMode::Timed);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const Back* back = b.backAt({r, c}).get();
      ASSERT_NE(back, nullptr) << "a hole at " << r << "," << c;
      EXPECT_EQ(back->m_dets_number(), 0) << "a brick at " << r << "," << c;
      EXPECT_TRUE(b.cellAt({r, c}));
    }
  EXPECT_FALSE(b.m_level_finished) << "an open board does not complete";
  EXPECT_FALSE(active(page->m_Progress->node()));
  ASSERT_TRUE(active(page->m_Clock->node()));
  EXPECT_TRUE(active(*page->ModeCaption));
  EXPECT_FALSE(active(page->LevelNum->node()));
  EXPECT_EQ(page->m_Clock->SecondsNum->crrrentScore, 60);

  const int start = page->clock.leftMs();
  EXPECT_GT(start, 59000);
  hw.run(10);
  EXPECT_NEAR(page->clock.leftMs(), start - 10000, 20);
  EXPECT_EQ(page->m_Clock->SecondsNum->crrrentScore, page->clock.shownSeconds());
  EXPECT_NEAR(page->m_Clock->ProgressMask->localScale().x, page->clock.fraction(), 1e-6);

  // Paused: still.
  page->handlePaused();
  ASSERT_TRUE(page->PausedWinObj);
  const int paused = page->clock.leftMs();
  hw.run(5);
  EXPECT_EQ(page->clock.leftMs(), paused);
  page->HandleResume("resume");
  hw.run(1);
  EXPECT_NEAR(page->clock.leftMs(), paused - 1000, 20);

  // The new-record note is a window too.
  b.levelHigh = 10;
  page->setLevelScore(50);
  ASSERT_TRUE(page->newRecordObj);
  const int noted = page->clock.leftMs();
  hw.run(1);
  EXPECT_EQ(page->clock.leftMs(), noted);
  hw.run(2);
  ASSERT_FALSE(page->newRecordObj);
  const int after = page->clock.leftMs();
  hw.run(1);
  EXPECT_NEAR(page->clock.leftMs(), after - 1000, 20);
}

TEST_F(ModeGame, GemsClearedBuyHalfASecondEach) {
  MainPage* page = openMode(GameMode::Timed);
  ASSERT_NE(page, nullptr);
  MainPage::Board& b = page->board;
  hw.run(20);  // room under the cap
  const int before = page->clock.leftMs();
  const int t0 = b.nowMs();
  dragFirstMove(b);
  settle(*page);
  ASSERT_TRUE(b.atRest());
  ASSERT_GT(b.m_level_score, 0);
  const int elapsed = b.nowMs() - t0;
  const int gained = page->clock.leftMs() - (before - elapsed);
  EXPECT_GE(gained, 1000) << "a line clears two gems at least";
  EXPECT_EQ(gained % ModeClock::kGainPerGemMs, 0);
  EXPECT_LE(page->clock.leftMs(), ModeClock::kMaxMs);
  shot("timed_board.png");
}

TEST_F(ModeGame, TimeUpEndsTheGameWithTheScoreAndTheBestThenPlayAgainOrBack) {
  GameData::SaveIntPrefs("HIGHSCORES_1", 50);
  MainPage* page = openMode(GameMode::Timed);
  ASSERT_NE(page, nullptr);
  hw.run(59);
  EXPECT_FALSE(page->ModeOverWinObj);
  page->setLevelScore(75);  // a new best (its note stops the clock for a while)
  hw.run(5);
  ASSERT_TRUE(page->clock.up());
  ModeOverWin* win = page->ModeOverWinObj.get();
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(page->board.m_level_finished);
  EXPECT_TRUE(win->m_time_up);
  EXPECT_EQ(win->ScoreNum->crrrentScore, 75);
  EXPECT_EQ(win->BestNum->crrrentScore, 75);
  EXPECT_EQ(GameData::Prefs().getInt("HIGHSCORES_1", 0), 75);
  EXPECT_EQ(GameData::Prefs().getInt("HIGHSCORES_2", 0), 0);
  EXPECT_EQ(page->m_Clock->SecondsNum->crrrentScore, 0);
  hw.run(1);
  shot("time_up.png");

  tapNode(win->PlayAgain->node());
  hw.run(1.3);
  MainPage* again = shown<MainPage>();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, page);
  EXPECT_EQ(again->mode, GameMode::Timed);
  EXPECT_GT(again->clock.leftMs(), 59000);
  EXPECT_EQ(again->board.levelHigh, 75);

  hw.run(62);
  ASSERT_TRUE(again->ModeOverWinObj);
  EXPECT_EQ(again->ModeOverWinObj->BestNum->crrrentScore, 75) << "a lower game keeps the best";
  tapNode(again->ModeOverWinObj->BackButton->node());
  hw.run(1);
  EXPECT_NE(shown<ModesPage>(), nullptr);
}

TEST_F(ModeGame, TimeRunningOutMidWaveLetsTheWaveFinishFirst) {
  MainPage* page = openMode(GameMode::Timed);
  ASSERT_NE(page, nullptr);
  MainPage::Board& b = page->board;
  while (page->clock.leftMs() > 200) hw.step(1, kFrame);
  dragFirstMove(b);
  bool upWhileBusy = false;
  for (int f = 0; f < 600 && !page->ModeOverWinObj; ++f) {
    hw.step(1, kFrame);
    if (page->clock.up() && !b.atRest()) {
      upWhileBusy = true;
      EXPECT_FALSE(b.m_level_finished) << "the end waits for the board to rest";
    }
  }
  EXPECT_TRUE(upWhileBusy);
  ASSERT_TRUE(page->ModeOverWinObj);
  EXPECT_GT(b.m_level_score, 0);
  EXPECT_EQ(page->ModeOverWinObj->m_score, b.m_level_score) << "the last wave counts";
  // Nothing starts after the end.
  const Move m = b.m_possible_moves.empty() ? Move({0, 0}, {0, 1}) : b.m_possible_moves.front();
  const auto p = b.getPointFromIndex(m.SRC);
  hw.tap({static_cast<float>(p.x), static_cast<float>(p.y)});
  EXPECT_FALSE(b.m_first_cell);
}

TEST_F(ModeGame, AnEndlessBoardHasNoClockAndEndsWhenNoSwapIsLeft) {
  GameData::SaveIntPrefs("HIGHSCORES_1", 40);
  MainPage* page = openMode(GameMode::Endless);
  ASSERT_NE(page, nullptr);
  MainPage::Board& b = page->board;
  EXPECT_EQ(page->mode, GameMode::Endless);
  EXPECT_FALSE(page->clock.started());
  EXPECT_FALSE(active(page->m_Clock->node()));
  EXPECT_FALSE(active(page->m_Progress->node()));
  hw.run(70);
  EXPECT_FALSE(b.m_level_finished) << "no clock, no completion";
  EXPECT_FALSE(page->ModeOverWinObj);

  page->setLevelScore(321);
  b.m_possible_moves.clear();
  hw.step(1, kFrame);
  ModeOverWin* win = page->ModeOverWinObj.get();
  ASSERT_NE(win, nullptr);
  EXPECT_FALSE(win->m_time_up);
  EXPECT_EQ(win->ScoreNum->crrrentScore, 321);
  EXPECT_EQ(win->BestNum->crrrentScore, 321);
  EXPECT_EQ(GameData::Prefs().getInt("HIGHSCORES_2", 0), 321);
  EXPECT_EQ(GameData::Prefs().getInt("HIGHSCORES_1", 0), 40);
  EXPECT_EQ(GameData::getHighScore(0), 0) << "the levels' total is not a mode's";
  EXPECT_EQ(GameData::Prefs().getString("levelScoreString", ""), "");

  hw.run(1);
  tapNode(win->BackButton->node());
  hw.run(1);
  ModesPage* modes = shown<ModesPage>();
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->entry(GameMode::Endless)->BestNum->crrrentScore, 321);
  EXPECT_EQ(modes->entry(GameMode::Timed)->BestNum->crrrentScore, 40);
}

TEST_F(ModeGame, PauseBackLeadsToTheModesPage) {
  MainPage* page = openMode(GameMode::Endless);
  ASSERT_NE(page, nullptr);
  page->handlePaused();
  ASSERT_TRUE(page->PausedWinObj);
  page->HandleResume("Menu");
  hw.run(0.8);
  EXPECT_NE(shown<ModesPage>(), nullptr);
}

TEST_F(ModeGame, ASeedGivesTheSameBoardAndAnotherSeedAnother) {
  auto board = [&](int seed) {
    control()->GoToPage(
        GameControl::MAIN_INDEX,
        scene::makeParams({{"Mode", gamemode::index(GameMode::Timed)}, {"Seed", seed}}));
    hw.run(1.2);
    MainPage* page = shown<MainPage>();
    return page ? gemTypes(*page) : std::vector<int>{};
  };
  const std::vector<int> first = board(20270103);
  ASSERT_EQ(first.size(), 64u);
  EXPECT_EQ(board(20270103), first);
  EXPECT_NE(board(20270104), first);
}

TEST_F(ModeGame, AModeTheGameDoesNotKnowPlaysTheLevel) {
  readCatalogue();
  control()->GoToPage(GameControl::MAIN_INDEX, scene::makeParams({{"Mode", 9}, {"LevelNum", 1}}));
  hw.run(1.2);
  MainPage* page = shown<MainPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->mode, GameMode::Level);
  EXPECT_EQ(page->level(), 1);
  EXPECT_GT(page->board.m_backs_detonations_num, 0);
}

}  // namespace

namespace {

// Autoplay plays a whole game of each mode through the menu, as a player would, and the board's
// invariants hold at every rest; the best it made is the mode's.
class AutoplayModes : public mainpage_test::BoardScene,
                      public ::testing::WithParamInterface<GameMode> {};

TEST_P(AutoplayModes, PlaysAGameToItsEnd) {
  const GameMode mode = GetParam();
  // A seed whose games run out of swaps in about 4,000 frames, to keep the test short.
  Autoplay::Options o{.first = 1, .last = 1, .seed = 9};
  o.mode = mode;
  std::vector<std::string> lines;
  Autoplay play(hw.world(), o, [&](const std::string& line) { lines.push_back(line); });
  for (int f = 0; f < 200000 && !play.done(); ++f) {
    play.beforeFrame();
    hw.step(1, kFrame);
  }
  ASSERT_TRUE(play.done());
  EXPECT_TRUE(play.brokenInvariants().empty());
  ASSERT_EQ(play.results().size(), 1u);
  const int score = play.results()[0].score;
  EXPECT_GT(score, 0);
  EXPECT_EQ(GameData::getHighScore(gamemode::index(mode)), score);
  EXPECT_EQ(GameData::getHighScore(0), 0) << "no level was played";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind(std::string(gamemode::name(mode)) + " game 1: ", 0), 0u) << lines[0];
  EXPECT_NE(shown<ModesPage>(), nullptr) << "the last game leaves by Back";
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoplayModes,
                         ::testing::Values(GameMode::Timed, GameMode::Endless),
                         [](const ::testing::TestParamInfo<GameMode>& i) {
                           return std::string(gamemode::title(i.param));
                         });

}  // namespace

namespace {

TEST_F(ModeGame, TheHighScorePageShowsEachModesBestBesideTheLevelsTotal) {
  GameData::SaveIntPrefs("HIGHSCORES_1", 4321);
  GameData::SaveIntPrefs("HIGHSCORES_2", 98);
  GameData::HIGHSCORE[0] = 700;  // the levels' total as the run knows it
  MenuPage* menu = shown<MenuPage>();
  ASSERT_NE(menu, nullptr);
  tapNode(menu->HighScoreButton->node());
  hw.run(0.8);
  HighPage* high = shown<HighPage>();
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->HighNum->crrrentScore, 700);
  EXPECT_EQ(high->ModeBests[0].mode, GameMode::Timed);
  EXPECT_EQ(high->ModeBests[0].Best->crrrentScore, 4321);
  EXPECT_EQ(high->ModeBests[1].mode, GameMode::Endless);
  EXPECT_EQ(high->ModeBests[1].Best->crrrentScore, 98);
  shot("high_score_modes.png");
}

}  // namespace

namespace {

// Less motion changes what is seen, never what happens: the page slides end at the same frame
// (a whole game, recorded and replayed, is in GameRunTest).
class ReducedMotion : public mainpage_test::BoardScene {
 protected:
  ~ReducedMotion() override { Motion::reduced = false; }
};

TEST_F(ReducedMotion, ASlideMovesTheViewQuicklyAndHandsThePageOverAtTheSameFrame) {
  auto slide = [&](bool reduced, float* xEarly) {
    Motion::reduced = reduced;
    MenuPage* menu = shown<MenuPage>();
    if (!menu) return -1;
    tapNode(menu->HighScoreButton->node());
    int frames = 0;
    for (; frames < 120 && !shown<HighPage>(); ++frames) {
      hw.step(1, kFrame);
      if (frames == 11) *xEarly = hw.world().mainCamera()->node().position().x;
    }
    // Back to the menu for the next run.
    if (HighPage* high = shown<HighPage>()) tapNode(high->Back->node());
    hw.run(0.8);
    return frames;
  };
  float normalX = 0, reducedX = 0;
  const int normal = slide(false, &normalX);
  const int reduced = slide(true, &reducedX);
  ASSERT_GT(normal, 0);
  EXPECT_EQ(reduced, normal);
  EXPECT_FLOAT_EQ(reducedX, 4.8f) << "the view is there after 0.2 s";
  EXPECT_LT(normalX, 4.8f * 0.99f);
}

}  // namespace
