// The board page in the whole game: reached from the menu, played through the pointer, left
// through its windows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Autoplay.h"
#include "board/BoardInvariants.h"
#include "board/BoardScene.h"
#include "board/MainPage.h"
#include "board/ProgressBar.h"
#include "display/HandlerNames.h"
#include "levels/LevelConfig.h"
#include "levels/LevelIcon.h"
#include "levels/SelectPointBase.h"
#include "scene/core/Handlers.h"
#include "support/LogCapture.h"
#include "text/GameScoreScript.h"
#include "windows/ComlpetedWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/newRecordWin.h"

namespace {

using mainpage_test::BoardScene;
using mainpage_test::levelXml;

TEST_F(BoardScene, AutoplayClearsLevelOneAndNextLevelWalksTheMarkerOn) {
  Autoplay play(hw.world(), {.first = 1, .last = 1, .seed = 3}, [](const std::string&) {});
  MainPage* page = nullptr;
  for (int f = 0; f < 20000; ++f) {
    play.beforeFrame();
    hw.step(1, kFrame);
    page = shown<MainPage>();
    if (page && page->ComlpetedWinObj) break;
  }
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->ComlpetedWinObj) << "level 1 ends completed";
  EXPECT_TRUE(play.brokenInvariants().empty());
  EXPECT_TRUE(page->board.m_level_finished);
  EXPECT_EQ(page->board.m_curr_backs_detonations, page->board.m_backs_detonations_num);
  EXPECT_GT(page->board.m_level_score, 0);
  EXPECT_EQ(GameData::getScoreOflevel(1), page->board.m_level_score) << "the score is stored";
  EXPECT_EQ(LevelConfig::current_level, 2) << "level 2 is unlocked";

  hw.run(1.5);  // the window comes in
  ComlpetedWin* win = page->ComlpetedWinObj.get();
  ASSERT_NE(win, nullptr);
  tapNode(win->NextLevel->node());
  hw.run(1.0);
  LevelPage* map = shown<LevelPage>();
  ASSERT_NE(map, nullptr) << "Next level leads to the map";
  ASSERT_GE(map->SelectObj_ary.size(), 2u);
  LevelIcon* marker = map->YouIconObject.get();
  ASSERT_NE(marker, nullptr);
  const scene::Vec3 first = map->SelectObj_ary[0]->node().position();
  const scene::Vec3 second = map->SelectObj_ary[1]->node().position();
  EXPECT_NEAR(marker->node().position().x, first.x, 0.05) << "the walk starts at level 1";
  hw.run(4.0);
  EXPECT_NEAR(marker->node().position().x, second.x, 0.05) << "and ends at level 2";
}

TEST(BoardPageContract, EveryNameCalledOnThePageResolves) {
  scene::HeadlessWorld hw;
  MainPage* page = hw.world().createNode("MainPage")->addComponent<MainPage>();
  for (std::string_view n : pagecall::boardPage)
    EXPECT_NE(page->handlers()->find(n), nullptr) << "'" << n << "' is not a board handler";
  // And the list is whole: a handler added to the page is added to the list too.
  const std::set<std::string_view> listed(pagecall::boardPage.begin(), pagecall::boardPage.end());
  for (std::string_view n : page->handlers()->names())
    EXPECT_TRUE(listed.count(n)) << "'" << n << "' is missing from pagecall::boardPage";
}

struct BadLevel {
  const char* name;
  std::string text;
  const char* logged;
};

TEST_F(BoardScene, AnUnreadableLevelFileLeadsBackToTheMap) {
  readCatalogue();
  const std::string full = levelXml(std::string(64, '.'));
  const BadLevel cases[] = {
      {"not XML", "this is not a level", "not a level file"},
      {"63 squares", full.substr(0, full.rfind("<cl")) + "</cells>", "only 63 cl"},
      {"a brick value that is no number",
       "<cells><cl b=\"x\" c=\"-1\"/>" + full.substr(full.find("<cl") + 18), "no integer b and c"},
  };
  for (const BadLevel& c : cases) {
    SCOPED_TRACE(c.name);
    useLevelFile(1, "Broken", c.text);
    LogCapture log;
    control()->LevelSelectHandle(1);
    hw.run(0.8);
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_TRUE(log.contains("level 1 cannot be played"));
    hw.run(0.8);
    EXPECT_NE(shown<LevelPage>(), nullptr) << "back on the map";
    EXPECT_EQ(hw.findDeep("GameField"), nullptr);
    EXPECT_EQ(hw.findDeep("Loading"), nullptr) << "the spinner is gone";
  }
}

TEST_F(BoardScene, ALevelNumberWithoutACatalogueEntryLeadsBackToTheMap) {
  readCatalogue();
  for (int asked : {0, 55}) {
    LogCapture log;
    control()->GoToPage(GameControl::MAIN_INDEX, scene::makeParams({{"LevelNum", asked}}));
    hw.run(0.8);
    EXPECT_TRUE(log.contains(asked == 0 ? "no catalogue entry for level 0"
                                        : "no catalogue entry for level 40"))
        << asked;
    hw.run(0.8);
    EXPECT_NE(shown<LevelPage>(), nullptr) << asked;
  }
}

TEST_F(BoardScene, TheFieldSlidesInFromAbove) {
  readCatalogue();
  control()->LevelSelectHandle(1);
  hw.run(0.52);  // the page's slide ends and the level is built
  MainPage* page = shown<MainPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->GameField);
  EXPECT_LT(page->GameField->y(), -500);
  hw.run(0.5);
  EXPECT_EQ(page->GameField->y(), 0);
  EXPECT_FALSE(page->isRunning());
  EXPECT_TRUE(BoardInvariants::check(*page).empty());
}

TEST_F(BoardScene, PauseOnlyAtRestAndResumeRestartsTheHintWait) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  MainPage::Board& b = page->board;
  ASSERT_TRUE(b.atRest());

  // A swap under way: the pause button does nothing.
  dragFirstMove(b);
  ASSERT_FALSE(b.atRest());
  page->handlePaused();
  EXPECT_FALSE(page->PausedWinObj);
  EXPECT_FALSE(b.m_paused);

  for (int f = 0; f < 600 && !b.atRest(); ++f) hw.step(1, kFrame);
  ASSERT_TRUE(b.atRest());
  tapNode(page->PausedButton->node());
  EXPECT_TRUE(page->PausedWinObj);
  EXPECT_TRUE(b.m_paused);
  EXPECT_FLOAT_EQ(page->GameField->alpha(), 0.3f);
  EXPECT_TRUE(b.cellAt({0, 0})->m_paused);
  const scene::Ref<PausedWin> first = page->PausedWinObj;
  page->handlePaused();  // a second press while the window is open
  EXPECT_TRUE(page->PausedWinObj == first);

  hw.run(20);  // paused: no hint however long
  EXPECT_FALSE(b.m_first_hint_cell);
  page->HandleResume("resume");
  EXPECT_FALSE(page->PausedWinObj);
  EXPECT_FALSE(b.m_paused);
  EXPECT_EQ(b.m_last_move_time, MainPage::Board::msFromSeconds(hw.world().time()));
  EXPECT_FALSE(b.cellAt({0, 0})->m_paused);
  hw.run(11.5);
  EXPECT_FALSE(b.m_first_hint_cell);
  hw.run(1.0);
  EXPECT_TRUE(b.m_first_hint_cell) << "12 s after the resume";
}

// The desktop runs only the frames in which something is due. A still board is due at its
// hint; a swap needs every frame until the board rests, as gems move a step a tick.
TEST_F(BoardScene, AStillBoardSleepsUntilItsHintAndAMoveRunsEveryFrame) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  MainPage::Board& b = page->board;
  hw.run(2);  // the field slides in
  ASSERT_TRUE(b.atRest());
  // The board reads the clock in whole milliseconds rounded up: the hint's millisecond is read
  // from just after the one before it on, as with every frame run.
  const double hintAt = (static_cast<double>(b.m_last_move_time) + b.m_hint_interval - 1) / 1000.0;
  int run = 0, skipped = 0;
  double t = hw.clock().now();
  auto frame = [&] {
    t += kFrame;
    if (hw.world().nextWake() > t) {
      ++skipped;
      return;
    }
    hw.clock().set(t);
    hw.world().runFrame(t);
    ++run;
  };
  double hintSeen = -1;
  for (int f = 0; f < 14 * 60 && hintSeen < 0; ++f) {
    frame();
    if (b.m_first_hint_cell) hintSeen = t;
  }
  ASSERT_GT(hintSeen, 0) << "the hint still comes";
  EXPECT_GE(hintSeen, hintAt - 1e-9);
  EXPECT_LE(hintSeen, hintAt + kFrame + 1e-6);
  EXPECT_LT(run, 60) << "of " << run + skipped << " frames";

  dragFirstMove(b);
  ASSERT_FALSE(b.atRest());
  t = hw.clock().now();
  run = skipped = 0;
  for (int f = 0; f < 600 && !b.atRest(); ++f) frame();
  EXPECT_TRUE(b.atRest());
  EXPECT_GT(run, 10);
  EXPECT_EQ(skipped, 0) << "no frame of the swap, its matches and falls is skipped";
}

TEST_F(BoardScene, PauseMenuLeavesTheLevel) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  page->handlePaused();
  ASSERT_TRUE(page->PausedWinObj);
  page->HandleResume("Menu");
  hw.run(0.8);
  EXPECT_NE(shown<LevelPage>(), nullptr);
}

TEST_F(BoardScene, ALevelWithoutBricksCompletesAtTheFirstRest) {
  readCatalogue();
  useLevelFile(1, "Plain", levelXml(std::string(64, '.')));
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->board.m_backs_detonations_num, 0);
  EXPECT_TRUE(page->board.m_level_finished);
  EXPECT_TRUE(page->ComlpetedWinObj);
  EXPECT_FALSE(page->OverWinObj);
}

TEST_F(BoardScene, TheLastHitWinsOverTheLastSwap) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  page->board.m_curr_backs_detonations = page->board.m_backs_detonations_num;
  page->board.m_possible_moves.clear();
  hw.step(1, kFrame);
  EXPECT_TRUE(page->ComlpetedWinObj);
  EXPECT_FALSE(page->OverWinObj);
}

TEST_F(BoardScene, NoSwapLeftOpensTheGameOverWindowWhichLeadsToTheMap) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  page->board.m_possible_moves.clear();
  hw.step(1, kFrame);
  ASSERT_TRUE(page->OverWinObj);
  EXPECT_TRUE(page->board.m_level_finished);
  EXPECT_EQ(GameData::getScoreOflevel(1), 0) << "a lost level stores nothing";
  page->CloseOverWin();
  hw.run(0.8);
  EXPECT_NE(shown<LevelPage>(), nullptr);
}

TEST_F(BoardScene, TheNewRecordWindowOpensOncePerPlay) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  page->board.levelHigh = 300;
  page->setLevelScore(200);
  EXPECT_FALSE(page->newRecordObj);
  page->setLevelScore(350);
  EXPECT_TRUE(page->newRecordObj);
  hw.run(2.5);  // it closes itself
  EXPECT_FALSE(page->newRecordObj);
  page->setLevelScore(900);
  EXPECT_FALSE(page->newRecordObj);
  EXPECT_EQ(page->board.levelHigh, 900);
}

TEST_F(BoardScene, LeavingTheBoardTakesItsWindowsAndGemsAlong) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  page->board.levelHigh = 10;
  page->setLevelScore(50);  // the new-record note is up
  page->handlePaused();
  ASSERT_TRUE(page->newRecordObj);
  ASSERT_TRUE(page->PausedWinObj);
  const scene::Ref<newRecordWin> note = page->newRecordObj;
  const scene::Ref<Cell> gem = page->board.cellAt({3, 3});
  page->HandleResume("Menu");
  hw.run(1.0);
  EXPECT_FALSE(note);
  EXPECT_FALSE(gem);
  EXPECT_EQ(hw.findDeep("MainPage"), nullptr);
}

// The percentage is rounded up, never to the nearest: a hit made always shows.
TEST_F(BoardScene, TheProgressPercentageRoundsUp) {
  struct Case {
    int hits, needed, shown;
  };
  const Case cases[] = {{1, 3, 34},  {1, 9, 12}, {2, 3, 67}, {7, 9, 78},
                        {1, 300, 1}, {2, 9, 23}, {3, 3, 100}};
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  ProgressBar* bar = page->m_Progress.get();
  ASSERT_NE(bar, nullptr);
  for (const Case& k : cases) {
    // As the board hands it over: hits made over hits needed.
    bar->setProgress(static_cast<float>(k.hits) / static_cast<float>(k.needed));
    EXPECT_EQ(bar->PerNum->crrrentScore, k.shown) << k.hits << " of " << k.needed;
  }
}

TEST_F(BoardScene, SevenOfNineHitsShow78AndTheBarOnlyGrows) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  ProgressBar* bar = page->m_Progress.get();
  ASSERT_NE(bar, nullptr);
  scene::Node* mask = bar->ProgressMask.get();
  ASSERT_NE(mask, nullptr);
  bar->setProgress(7.0f / 9.0f);
  EXPECT_EQ(bar->PerNum->crrrentScore, 78);
  hw.run(3);
  EXPECT_NEAR(mask->localScale().x, 7.0f / 9.0f, 1e-2);
  const float tipX = bar->PerTipObject->position().x;
  EXPECT_NEAR(tipX, mask->position().x + mask->localScale().x * ProgressBar::BAR_LENGTH, 1e-3)
      << "the marker rides on the bar's end";
  bar->setProgress(0.1f);  // the bar never shrinks
  hw.run(1);
  EXPECT_NEAR(mask->localScale().x, 7.0f / 9.0f, 1e-2);
  bar->setProgress(1.0f);
  EXPECT_EQ(bar->PerNum->crrrentScore, 100);
}

}  // namespace
