// The four board windows from their templates: labels, what each button reports and when,
// the button sound before every button's action, the prompt and advert rules, the promotion
// icon, and the new-record window that closes by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "display/GameButton.h"
#include "levels/LevelConfig.h"
#include "text/GameScoreScript.h"
#include "text/UFont.h"
#include "windows/ComlpetedWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/WindowScene.h"
#include "windows/newRecordWin.h"

using scene::Node;
using windows_test::WindowScene;

namespace {

constexpr double kDt = 1.0 / 60.0;

// Creates the window and calls init at once, so its entry animation is running when this returns.
// A kind other than pause, over or complete gives the new-record window, and level matters just to
// over and complete. Null means the template gave no such component.
WindowsBase* openWindow(WindowScene& s, const std::string& kind, int level = 1) {
  if (kind == "pause") {
    auto* w = s.open<PausedWin>(prefabs::kPausedWinLink);
    if (w) w->init();
    return w;
  }
  if (kind == "over") {
    auto* w = s.open<OverWin>(prefabs::kOverWinLink);
    if (w) w->init(level);
    return w;
  }
  if (kind == "complete") {
    auto* w = s.open<ComlpetedWin>(prefabs::kComlpetedWinLink);
    if (w) w->init(level);
    return w;
  }
  auto* w = s.open<newRecordWin>(prefabs::kNewRecordWinLink);
  if (w) w->init();
  return w;
}

struct ButtonCase {
  const char* window;
  const char* button;
  const char* report;  // what reaches the board or the bridge
  // True when the tap also sends the window away; the Rank buttons leave it standing.
  bool closes;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
  *os << c.window << " " << c.button;
}

class WindowButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(WindowButtons, APlayersTapReportsTheChoiceAfterTheButtonSound) {
  const ButtonCase c = GetParam();
  WindowScene s;
  WindowsBase* win = openWindow(s, c.window, 3);
  ASSERT_NE(win, nullptr);
  Node* button = win->node().findDeep(c.button);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->getComponent<GameButton>(), nullptr);

  // While it grows in, the buttons are not yet connected.
  s.hw.run(0.1, kDt);
  s.tapOn(*button);
  s.hw.run(0.5, kDt);
  EXPECT_EQ(s.log.count(c.report), 0u);
  EXPECT_EQ(s.log.plays(), 0u);

  s.tapOn(*button);
  s.hw.run(1, kDt);
  ASSERT_EQ(s.log.count(c.report), 1u);
  EXPECT_EQ(s.log.plays(), 1u);
  // The sound had played when the action reached the board or the bridge.
  EXPECT_EQ(s.log.playsAt(c.report), 1u);
  EXPECT_EQ(win->leaving(), c.closes);
  // Closing windows stay for the board to dispose.
  EXPECT_TRUE(scene::Ref<Node>(&win->node()).live());
}

// Reports are compared as exact strings, case included: "HandleResume Menu" is the handler's name
// followed by the Type value the window sent.
INSTANTIATE_TEST_SUITE_P(
    EveryButton, WindowButtons,
    ::testing::Values(ButtonCase{"pause", "ResumeButton", "HandleResume resume", true},
                      ButtonCase{"pause", "MenuButton", "HandleResume Menu", true},
                      ButtonCase{"over", "PlayAgain", "CloseOverWin", true},
                      ButtonCase{"over", "Rank", "ShowLeaderBoard", false},
                      ButtonCase{"complete", "NextLevel", "CloseCompletedHandle", true},
                      ButtonCase{"complete", "Rank", "ShowLeaderBoard", false}));

TEST(GameWindows, MoreHandleSoundsThenAsksForTheOtherGames) {
  WindowScene s;
  auto* pause = s.open<PausedWin>(prefabs::kPausedWinLink);
  auto* over = s.open<OverWin>(prefabs::kOverWinLink);
  auto* done = s.open<ComlpetedWin>(prefabs::kComlpetedWinLink);
  ASSERT_TRUE(pause && over && done);
  const std::function<void()> more[] = {[&] { pause->MoreHandle(); }, [&] { over->MoreHandle(); },
                                        [&] { done->MoreHandle(); }};
  for (size_t i = 0; i < 3; ++i) {
    more[i]();
    ASSERT_EQ(s.log.count("ShowMoreGame"), i + 1);
    EXPECT_EQ(s.log.playsAtLast(), i + 1);
  }
}

struct LabelCase {
  const char* window;
  // Name of the node that carries the caption, looked up at any depth below the window.
  const char* holder;
  // The text as written, before it is turned into capitals; its spaces produce no glyph nodes.
  const char* text;
  const char* layer;
  int order;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << c.window << " " << c.holder;
}

class WindowLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(WindowLabels, CaptionsSitOnTheirObjects) {
  const LabelCase c = GetParam();
  WindowScene s;
  WindowsBase* win = openWindow(s, c.window);
  ASSERT_NE(win, nullptr);
  Node* holder = win->node().findDeep(c.holder);
  ASSERT_NE(holder, nullptr);
  UFont* font = holder->getComponentInChildren<UFont>();
  ASSERT_NE(font, nullptr);
  // The caption has to be a direct child of its holder and the last one, behind whatever children
  // the holder already has.
  EXPECT_EQ(&font->node(), holder->child(holder->childCount() - 1));
  size_t glyphs = 0;
  // One node is expected per character other than a space: "Play Again" has ten characters and
  // nine glyphs.
  for (const char* p = c.text; *p; ++p) glyphs += *p == ' ' ? 0u : 1u;
  ASSERT_EQ(font->node().childCount(), glyphs);
  // Starting values beyond any real position, so the first glyph replaces both.
  float lo = 1e9f, hi = -1e9f;
  for (size_t i = 0; i < glyphs; ++i) {
    const Node* g = font->node().child(i);
    ASSERT_NE(g->drawable(), nullptr);
    EXPECT_EQ(g->drawable()->sortingLayer(), c.layer);
    EXPECT_EQ(g->drawable()->orderInLayer(), c.order);
    lo = std::min(lo, g->position().x);
    hi = std::max(hi, g->position().x);
  }
  // Capitals of the text, centred on the holder.
  std::string first(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c.text[0]))));
  // Glyph nodes are named after the capital they show, so "resume" starts with a node called "R".
  EXPECT_EQ(font->node().child(0)->name(), first);
  // lo and hi are glyph centres, not outer edges, so a wide letter at one end and a narrow one at
  // the other shift the middle a little; the tolerance absorbs that.
  EXPECT_NEAR((lo + hi) / 2, holder->position().x, 0.15f);
}

INSTANTIATE_TEST_SUITE_P(
    EveryLabel, WindowLabels,
    ::testing::Values(LabelCase{"pause", "Txt", "View Our Teams other Games!", "win", 3},
                      LabelCase{"pause", "ResumeButton", "resume", "win", 3},
                      LabelCase{"pause", "MenuButton", "Back", "win", 3},
                      LabelCase{"over", "NoMoreTitle", "No More Move!!", "win", 3},
                      LabelCase{"over", "PlayAgain", "Play Again", "win", 3},
                      LabelCase{"over", "Rank", "Ranking", "win", 3},
                      LabelCase{"complete", "Title", "HighScore", "win", 3},
                      LabelCase{"complete", "NextLevel", "Next level", "win", 3},
                      LabelCase{"complete", "Rank", "Ranking", "win", 3},
                      LabelCase{"record", "recordTxt", "New Record", "GroundLayer", 20}));

TEST(GameWindows, LevelCompleteShowsTheOverallHighScoreOfTheMode) {
  WindowScene s;
  LevelConfig::total_level = 5;
  GameData::levelScoreAry = {100, 200, 300, 400, 500};
  const int high = GameData::getHighScore(GameData::levelMode_Index);
  ASSERT_GT(high, 0);
  // Without this difference the test could not tell the mode's high score from the score of the
  // level just finished.
  ASSERT_NE(high, GameData::getScoreOflevel(4));
  auto* win = s.open<ComlpetedWin>(prefabs::kComlpetedWinLink);
  ASSERT_NE(win, nullptr);
  win->init(4);
  EXPECT_EQ(win->m_level, 4);
  ASSERT_TRUE(win->HScoreNum);
  EXPECT_EQ(win->HScoreNum->crrrentScore, high);
  // The level settings are static and outlive the scene, so they are put back for the tests that
  // follow.
  LevelConfig::ResetForTests();
}

TEST(GameWindows, EnteredWindowsShowThePromotionIconAndDisposeHidesIt) {
  for (const char* kind : {"pause", "over", "complete"}) {
    WindowScene s;
    WindowsBase* win = openWindow(s, kind, 2);
    ASSERT_NE(win, nullptr);
    // At 0.3 s the window is still growing and no icon may show; by 0.5 s the entry has ended and
    // the request must have been made exactly once.
    s.hw.run(0.3, kDt);
    EXPECT_EQ(s.log.count("ShowFlowAds 240,60"), 0u) << kind;
    s.hw.run(0.2, kDt);
    EXPECT_EQ(s.log.count("ShowFlowAds 240,60"), 1u) << kind;
    // No step follows, so both the hide call and the drop in the window count must happen inside
    // Dispose itself.
    win->Dispose();
    EXPECT_EQ(s.log.count("HideFlowAds"), 1u) << kind;
    EXPECT_EQ(WindowsBase::GetWinNum(), 0);
  }
}

struct Tally {
  int interstitials = 0;
  int prompts = 0;
  // The share of prompts that were for the recommended app; the rest asked for a rating.
  int tuijian = 0;
};

// Opens and enters one window per seed and counts the prompts and adverts it asked for.
Tally openMany(const std::string& kind, int level, int runs) {
  Tally t;
  for (int seed = 1; seed <= runs; ++seed) {
    WindowScene s;
    // Seeded before the window exists, so every draw it makes is repeatable and the counts below
    // come out the same on each run.
    s.w.random().seed(static_cast<uint64_t>(seed));
    openWindow(s, kind, level);
    s.hw.run(0.5, kDt);
    const int ads = static_cast<int>(s.log.count("ShowInterstitial"));
    // The probe writes "false" just when the value entry is present and false, so a prompt sent
    // with other parameters is not counted here and breaks the balance with the adverts.
    const int tui = static_cast<int>(s.log.count("showTuijianApp false"));
    const int rate = static_cast<int>(s.log.count("ShowPopUpRate false"));
    EXPECT_EQ(ads, tui + rate) << kind << " seed " << seed;  // an advert follows every prompt
    EXPECT_LE(ads, 1);
    t.interstitials += ads;
    t.prompts += tui + rate;
    t.tuijian += tui;
  }
  return t;
}

TEST(GameWindows, PauseAlwaysPromptsAndRequestsAnAdvert) {
  const Tally t = openMany("pause", 1, 60);
  EXPECT_EQ(t.interstitials, 60);
  // A draw above 3 (six in ten) picks the recommended app.
  EXPECT_GT(t.tuijian, 24);
  // Six tenths of 60 is 36; the two bounds accept 25 to 47.
  EXPECT_LT(t.tuijian, 48);
}

TEST(GameWindows, EarlyLevelsNeverPromptNorAdvertise) {
  // Thirty silent seeds are not luck: at the even odds used for later levels, the chance of that
  // is about one in a billion.
  EXPECT_EQ(openMany("over", 5, 30).interstitials, 0);
  EXPECT_EQ(openMany("complete", 5, 30).interstitials, 0);
}

TEST(GameWindows, LaterLevelsAdvertiseInHalfOrSixTenthsOfTheCases) {
  const int runs = 200;
  const Tally over = openMany("over", 6, runs);
  const Tally done = openMany("complete", 9, runs);
  EXPECT_NEAR(over.interstitials, runs * 5 / 10, 25);
  EXPECT_NEAR(done.interstitials, runs * 6 / 10, 25);
}

TEST(GameWindows, NewRecordSoundsAndClosesByItselfAfterItsShowTime) {
  WindowScene s;
  const double opened = s.w.time();
  auto* win = s.open<newRecordWin>(prefabs::kNewRecordWinLink);
  ASSERT_NE(win, nullptr);
  win->init();
  ASSERT_EQ(s.audio->plays.size(), 1u);
  EXPECT_EQ(s.audio->plays[0].clip, windows_test::kRecordClip);
  EXPECT_FALSE(win->node().getComponentInChildren<GameButton>());
  while (s.log.count("closeNewRecord") == 0 && s.w.time() - opened < 4) s.hw.step(1, 0.01);
  const double lived = s.w.time() - opened;
  EXPECT_GE(lived, 2.3 - 1e-6);
  EXPECT_LE(lived, 2.35);
  EXPECT_NEAR(win->node().localScale().x, 0, 1e-4);
  EXPECT_EQ(s.log.count("ShowInterstitial"), 0u);
  win->Dispose();
  s.hw.step();
  EXPECT_EQ(WindowsBase::GetWinNum(), 0);
}

TEST(GameWindows, NewRecordDisposedDuringItsWaitNeverReports) {
  WindowScene s;
  auto* win = s.open<newRecordWin>(prefabs::kNewRecordWinLink);
  win->init();
  // One second lies after the entry and before the close at about 2.3 s. The 3 s run afterwards
  // goes well past that moment, so a timer that survived Dispose would show up as a report.
  s.hw.run(1.0, kDt);
  win->Dispose();
  s.hw.run(3, kDt);
  EXPECT_EQ(s.log.count("closeNewRecord"), 0u);
}

}  // namespace
