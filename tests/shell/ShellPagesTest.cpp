#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "display/GameButton.h"
#include "scene/core/Random.h"
#include "scene/storage/Prefs.h"
#include "shell/HelpPage.h"
#include "shell/HighPage.h"
#include "shell/MenuPage.h"
#include "shell/PageScene.h"

using pages_test::kPlayButton;
using pages_test::kPlayButtonMuted;
using pages_test::PageScene;
using scene::Node;

namespace {

const char* slotOf(int index) {
  switch (index) {
    case GameControl::MENU_INDEX:
      return "MenuSlot";
    case GameControl::LEVEL_INDEX:
      return "LevelSlot";
    case GameControl::HELP_INDEX:
      return "HelpSlot";
    case GameControl::HIGH_INDEX:
      return "HighSlot";
    default:
      return "MainSlot";
  }
}

// ---- navigation ----

struct NavCase {
  int from;
  const char* button;
  int to;
  float arrivesAt;  // x of the arriving page during the slide: + from the right, - from the left
};

class Navigation : public ::testing::TestWithParam<NavCase> {};

TEST_P(Navigation, ButtonSoundThenTheRequestedPageSlidesIn) {
  const NavCase c = GetParam();
  PageScene s;
  s.reach(c.from);
  Node* leaving = s.page();
  Node* button = s.part(c.button);
  ASSERT_NE(button, nullptr);
  s.log.clear();

  s.tapOn(*button);

  EXPECT_EQ(GameControl::GAME_STATE, c.to);
  EXPECT_EQ(GameControl::GAME_BEFORE_STATE, c.from);
  ASSERT_EQ(s.log.count(kPlayButton), 1u);
  const std::string open = std::string("open ") + slotOf(c.to);
  ASSERT_EQ(s.log.count(open), 1u);
  EXPECT_LT(s.log.at(kPlayButton), s.log.at(open));  // the sound first
  ASSERT_NE(s.page(), nullptr);
  EXPECT_FLOAT_EQ(s.page()->position().x, c.arrivesAt);
  EXPECT_EQ(s.control->PreGameView.get(), leaving);

  s.hw.run(0.6);
  ASSERT_NE(s.page(), nullptr);
  EXPECT_EQ(s.page()->position().x, 0);
  auto* arrived = s.page()->getComponent<PageInterface>();
  ASSERT_NE(arrived, nullptr);
  EXPECT_TRUE(arrived->init);
  EXPECT_EQ(arrived->PAGE_INDEX, c.to);
  EXPECT_FALSE(s.control->PreGameView);
}

INSTANTIATE_TEST_SUITE_P(
    ShellPages, Navigation,
    ::testing::Values(NavCase{1, "PlayButton", 2, 4.8f}, NavCase{1, "HelpButton", 3, 4.8f},
                      NavCase{1, "HighScoreButton", 4, 4.8f}, NavCase{3, "Back", 1, -4.8f},
                      NavCase{4, "Back", 1, -4.8f}, NavCase{4, "StartButtom", 2, 4.8f}));

TEST(ShellPages, ALeavingButtonActsOnceDuringItsSlide) {
  PageScene s;
  s.launch();
  Node* play = s.part("PlayButton");
  ASSERT_NE(play, nullptr);
  s.tapOn(*play);
  s.hw.run(0.1);
  // Pressed again where it now shows, while the menu slides out.
  s.tapOnScreen(*play);
  s.hw.run(0.6);
  EXPECT_EQ(s.log.count("open LevelSlot"), 1u);
  EXPECT_EQ(s.log.count(kPlayButton), 1u);
  EXPECT_EQ(s.log.count("OnInit 2"), 1u);
}

// ---- the bridge buttons ----

struct BridgeCase {
  int page;
  const char* button;
  const char* call;
};

class BridgeButtons : public ::testing::TestWithParam<BridgeCase> {};

TEST_P(BridgeButtons, ButtonSoundThenTheBridgeOnce) {
  const BridgeCase c = GetParam();
  PageScene s;
  GameData::InAdShow = 1;  // the social button is shown
  s.reach(c.page);
  Node* button = s.part(c.button);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->activeInHierarchy());
  s.log.clear();

  s.tapOn(*button);
  s.tapOn(*button);

  EXPECT_EQ(s.log.count(c.call), 2u);
  EXPECT_EQ(s.log.count(kPlayButton), 2u);
  EXPECT_EQ(s.log.at(kPlayButton), 0);
  EXPECT_EQ(s.log.entries.size(), 4u);  // sound, call, sound, call: nothing else
  EXPECT_EQ(s.log.entries[1], c.call);
  EXPECT_EQ(GameControl::GAME_STATE, c.page);  // no page switch
}

INSTANTIATE_TEST_SUITE_P(ShellPages, BridgeButtons,
                         ::testing::Values(BridgeCase{1, "RankBtn", "ShowLeaderBoard"},
                                           BridgeCase{1, "FaceBookBtn", "ShowFaceBook"},
                                           BridgeCase{3, "RankBtn", "ShowLeaderBoard"},
                                           BridgeCase{3, "FaceBookBtn", "ShowFaceBook"},
                                           BridgeCase{4, "RankBtn", "ShowLeaderBoard"},
                                           BridgeCase{4, "FaceBookBtn", "ShowFaceBook"},
                                           BridgeCase{4, "RankButom", "ShowLeaderBoard"}));

TEST(ShellPages, UnboundHandlersReachTheBridgeAfterTheButtonSound) {
  PageScene s;
  s.launch();
  auto* menu = s.pageAs<MenuPage>();
  ASSERT_NE(menu, nullptr);
  s.log.clear();
  menu->MoreHandle();
  menu->FeedBackHandle();
  EXPECT_EQ(s.log.entries,
            (std::vector<std::string>{kPlayButton, "ShowMoreGame", kPlayButton, "ShowFeedBack"}));
}

// ---- sound and music ----

class Toggles : public ::testing::TestWithParam<int> {};

TEST_P(Toggles, SoundButtonFlipsTheSwitchTheCrossAndTheEffectPlayer) {
  PageScene s;
  s.reach(GetParam());
  Node* btn = s.part("SoundBtn");
  Node* cross = s.part("SoundX");
  ASSERT_NE(btn, nullptr);
  ASSERT_NE(cross, nullptr);
  auto* source = s.control->Sound->node().getComponent<scene::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(cross->activeInHierarchy());
  s.log.clear();

  s.tapOn(*btn);
  EXPECT_FALSE(GameData::sound);
  EXPECT_TRUE(cross->activeInHierarchy());
  EXPECT_TRUE(source->mute());
  EXPECT_TRUE(GameData::music);  // the other switch is left alone
  EXPECT_FALSE(s.control->Music->node().getComponent<scene::AudioSource>()->mute());

  // The sound plays before the switch flips: silent now, heard again after.
  s.tapOn(*btn);
  EXPECT_TRUE(GameData::sound);
  EXPECT_FALSE(cross->activeInHierarchy());
  EXPECT_FALSE(source->mute());
  EXPECT_EQ(s.log.entries, (std::vector<std::string>{kPlayButton, kPlayButtonMuted}));
}

TEST_P(Toggles, MusicButtonFlipsTheSwitchTheCrossAndMutesTheMusic) {
  PageScene s;
  s.reach(GetParam());
  Node* btn = s.part("MusicBtn");
  Node* cross = s.part("MusicX");
  ASSERT_NE(btn, nullptr);
  ASSERT_NE(cross, nullptr);
  auto* music = s.control->Music->node().getComponent<scene::AudioSource>();
  ASSERT_TRUE(music->isPlaying());
  s.log.clear();

  s.tapOn(*btn);
  EXPECT_FALSE(GameData::music);
  EXPECT_TRUE(cross->activeInHierarchy());
  EXPECT_TRUE(music->mute());
  EXPECT_TRUE(GameData::sound);
  s.tapOn(*btn);
  EXPECT_TRUE(GameData::music);
  EXPECT_FALSE(cross->activeInHierarchy());
  EXPECT_FALSE(music->mute());
  EXPECT_TRUE(music->isPlaying());  // muted, never stopped
  EXPECT_EQ(s.log.entries,
            (std::vector<std::string>{kPlayButton, "mute " + prefabs::musicClip() + " on",
                                      kPlayButton, "mute " + prefabs::musicClip() + " off"}));
}

INSTANTIATE_TEST_SUITE_P(ShellPages, Toggles, ::testing::Values(1, 3, 4));

TEST(ShellPages, TheSwitchesAreSeenByTheNextPage) {
  PageScene s;
  s.launch();
  s.tapOn(*s.part("SoundBtn"));
  s.tapOn(*s.part("MusicBtn"));
  s.tapOn(*s.part("HelpButton"));
  s.hw.run(0.6);
  ASSERT_NE(s.pageAs<HelpPage>(), nullptr);
  EXPECT_TRUE(s.part("SoundX")->activeInHierarchy());
  EXPECT_TRUE(s.part("MusicX")->activeInHierarchy());
  s.tapOn(*s.part("MusicBtn"));
  s.tapOn(*s.part("Back"));
  s.hw.run(0.6);
  ASSERT_NE(s.pageAs<MenuPage>(), nullptr);
  EXPECT_TRUE(s.part("SoundX")->activeInHierarchy());
  EXPECT_FALSE(s.part("MusicX")->activeInHierarchy());
}

// ---- what each page shows when it starts ----

struct StartCase {
  int page;
  bool sound;
  bool music;
  int inAdShow;
};

class StartStep : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartStep, CrossesFollowTheSwitchesAndTheSocialButtonFollowsAds) {
  const StartCase c = GetParam();
  PageScene s;
  GameData::sound = c.sound;
  GameData::music = c.music;
  GameData::InAdShow = c.inAdShow;
  s.reach(c.page);
  ASSERT_EQ(GameControl::GAME_STATE, c.page);
  EXPECT_EQ(s.part("SoundX")->activeInHierarchy(), !c.sound);
  EXPECT_EQ(s.part("MusicX")->activeInHierarchy(), !c.music);
  EXPECT_EQ(s.part("FaceBookBtn")->activeInHierarchy(), c.inAdShow != 0);
  EXPECT_TRUE(s.part("RankBtn")->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(
    ShellPages, StartStep,
    ::testing::Values(StartCase{1, true, true, 0}, StartCase{1, false, true, 1},
                      StartCase{3, true, false, 0}, StartCase{3, false, false, 2},
                      StartCase{4, false, true, 0}, StartCase{4, true, false, 1}));

struct LabelCase {
  int page;
  const char* on;
  const char* text;  // as the font draws it: capitals, no spaces
};

class Labels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Labels, CaptionIsCentredOnItsButton) {
  const LabelCase c = GetParam();
  PageScene s;
  s.reach(c.page);
  Node* on = s.part(c.on);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(pages_test::captionOf(*on), c.text);
  const UFont* f = on->getComponentInChildren<UFont>();
  ASSERT_NE(f, nullptr);
  // Centred: the caption's middle is the button's middle, and it fits inside the button.
  float lo = 1e9f, hi = -1e9f;
  for (size_t i = 0; i < f->node().childCount(); ++i) {
    const Node* g = f->node().child(i);
    const float half = g->drawable()->size().x * g->lossyScale().x / 2;
    lo = std::min(lo, g->position().x - half);
    hi = std::max(hi, g->position().x + half);
    EXPECT_EQ(g->drawable()->sortingLayer(), "GroundLayer");
    EXPECT_EQ(g->drawable()->orderInLayer(), 2);
  }
  EXPECT_NEAR((lo + hi) / 2, on->position().x, 0.06f);
  EXPECT_LT(hi - lo, on->drawable()->size().x * 0.9f);
}

INSTANTIATE_TEST_SUITE_P(
    ShellPages, Labels,
    ::testing::Values(LabelCase{1, "PlayButton", "START"}, LabelCase{1, "HelpButton", "HELP"},
                      LabelCase{1, "HighScoreButton", "HIGHSCORE"}, LabelCase{3, "Back", "BACK"},
                      LabelCase{4, "Back", "BACK"}, LabelCase{4, "RankButom", "RANKING"},
                      LabelCase{4, "StartButtom", "PLAYGAME"}));

std::vector<Node*> helpLines(const Node& page) {
  std::vector<Node*> out;
  for (size_t i = 0; i < page.childCount(); ++i)
    if (page.child(i)->name() == "Empty_obj") out.push_back(page.child(i));
  return out;
}

const std::vector<std::string> kHelpText = {"SWAPADJACENTGEMSTOMAKE", "MATCHESOF3ORMOREIN",
                                            "VERTICALORHORIZONTAL",   "LINES.CLEARALLBACKGROUND",
                                            "BRICKSTOPROCEEDTOTHE",   "NEXTLEVEL.CREATEBONUSESBY",
                                            "MATCHINGMORETHEN3GEMS.", "GOODLUCK!"};

TEST(ShellPages, HelpShowsEightLinesDownwardsFromTheTopOfItsFrame) {
  for (const scene::ScreenSize screen :
       {scene::ScreenSize{480, 800}, scene::ScreenSize{768, 1024}}) {
    SCOPED_TRACE(screen.width);
    PageScene s(screen);
    s.reach(GameControl::HELP_INDEX);
    const float clip = ScreenAdaptation::clip_height;
    const std::vector<Node*> lines = helpLines(*s.page());
    ASSERT_EQ(lines.size(), kHelpText.size());
    const Node* frame = s.part("BgKuang");
    const float frameW = frame->drawable()->size().x;
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(lines[i]->position().y, 2.35f + clip - 0.48f * static_cast<float>(i + 1), 1e-4f);
      EXPECT_EQ(pages_test::captionOf(*lines[i]), kHelpText[i]);
      // Inside the frame's picture, sideways too.
      const UFont* f = lines[i]->getComponentInChildren<UFont>();
      ASSERT_NE(f, nullptr);
      EXPECT_LT(f->Width * f->Scale, frameW * 0.92f);
      EXPECT_LT(lines[i]->position().y, frame->position().y + frame->drawable()->size().y / 2);
      EXPECT_GT(lines[i]->position().y, frame->position().y - frame->drawable()->size().y / 2);
    }
  }
}

// ---- the high score ----

struct HighCase {
  const char* what;
  std::vector<int> levelScores;
  int highscoreType;  // 0: the sum of the level scores; otherwise the stored value
  int stored;
};

class HighScoreShown : public ::testing::TestWithParam<HighCase> {};

TEST_P(HighScoreShown, TheCurrentModesHighScore) {
  const HighCase c = GetParam();
  PageScene s;
  GameData::levelScoreAry = c.levelScores;
  LevelConfig::total_level = static_cast<int>(c.levelScores.size());
  GameData::HighscoreType = {c.highscoreType};
  if (c.stored > 0) GameData::Prefs().setInt("HIGHSCORES_0", c.stored);
  s.reach(GameControl::HIGH_INDEX);
  auto* high = s.pageAs<HighPage>();
  ASSERT_NE(high, nullptr);
  ASSERT_TRUE(high->HighNum);
  const long expected = c.highscoreType == 0
                            ? std::accumulate(c.levelScores.begin(), c.levelScores.end(), 0L)
                            : c.stored;
  EXPECT_EQ(pages_test::shownNumber(*high->HighNum), expected);
  EXPECT_EQ(high->HighNum->crrrentScore, expected);
}

INSTANTIATE_TEST_SUITE_P(ShellPages, HighScoreShown,
                         ::testing::Values(HighCase{"fresh", {}, 0, 0},
                                           HighCase{"sum", {1200, 3400, 5250}, 0, 0},
                                           HighCase{"sumWithZeros", {0, 70, 0, 905}, 0, 0},
                                           HighCase{"stored", {1200, 3400}, 1, 4321987}),
                         [](const auto& p) { return std::string(p.param.what); });

// ---- a short screen ----

struct Moved {
  int page;
  const char* name;
  float byClips;
};

TEST(ShellPages, OnAShortScreenTheBottomElementsMoveUpIntoView) {
  const std::vector<Moved> table = {
      {1, "PlayButton", 1.5f}, {1, "HelpButton", 1.5f},  {1, "HighScoreButton", 1.5f},
      {1, "RankBtn", 0},       {1, "Logo", 0},           {3, "Back", 1.5f},
      {3, "BgKuang", 1},       {3, "SoundBtn", 0},       {4, "Back", 1.5f},
      {4, "RankButom", 1.5f},  {4, "StartButtom", 1.5f}, {4, "WinKuang", 1},
      {4, "MusicBtn", 0}};
  for (const Moved& m : table) {
    SCOPED_TRACE(std::string(m.name) + " on page " + std::to_string(m.page));
    float designY = 0;
    {
      PageScene tall;
      tall.reach(m.page);
      ASSERT_NE(tall.part(m.name), nullptr);
      designY = tall.part(m.name)->localPosition().y;
    }
    PageScene s({768, 1024});
    const float clip = ScreenAdaptation::clip_height;
    ASSERT_GT(clip, 0.4f);  // a squat screen cuts the bottom of the design screen off
    s.reach(m.page);
    const Node* n = s.part(m.name);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->localPosition().y - designY, m.byClips * clip, 1e-4f);
    // Everything stays inside what the camera shows.
    const scene::Camera* cam = s.w.mainCamera();
    const float bottom = cam->node().position().y - cam->orthographicSize();
    const float top = cam->node().position().y + cam->orthographicSize();
    const float half = n->drawable()->size().y / 2;
    EXPECT_GE(n->position().y - half, bottom - 1e-4f);
    EXPECT_LE(n->position().y + half, top + 1e-4f);
  }
}

TEST(ShellPages, OnAShortScreenTheMovedButtonsStillTakeTaps) {
  PageScene s({768, 1024});
  s.launch();
  s.tapOnScreen(*s.part("HighScoreButton"));
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::HIGH_INDEX);
  s.hw.run(0.6);
  s.tapOnScreen(*s.part("Back"));
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
}

// ---- prompt and promotion icon, and leaving ----

class Arrival : public ::testing::TestWithParam<int> {};

TEST_P(Arrival, OnePromptAndThePromotionIconOnlyOnce) {
  PageScene s;
  s.launch();
  if (GetParam() != GameControl::MENU_INDEX) {
    s.log.clear();
    s.control->GoToPage(GetParam(), nullptr);
    s.hw.run(0.6);
  }
  const size_t prompts = s.log.count("showTuijianApp false") + s.log.count("ShowPopUpRate false");
  EXPECT_EQ(prompts, 1u);
  EXPECT_EQ(s.log.count("ShowFlowAds 70,60"), 1u);
  s.page()->getComponent<PageInterface>()->OnInit(*s.control, GetParam(), scene::makeParams());
  EXPECT_EQ(s.log.count("ShowFlowAds 70,60"), 1u);
}

TEST(ShellPages, ADrawAboveFourAsksForTheRecommendedAppOtherwiseTheRating) {
  std::set<std::string> seen;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    PageScene s;
    s.w.random().seed(seed);
    scene::Random mirror(seed);  // the same draw the menu makes
    const std::string expected =
        mirror.range(0, 10) > 4 ? "showTuijianApp false" : "ShowPopUpRate false";
    s.launch();
    EXPECT_EQ(s.log.count(expected), 1u);
    EXPECT_EQ(s.log.count("showTuijianApp false") + s.log.count("ShowPopUpRate false"), 1u);
    seen.insert(expected);
  }
  EXPECT_EQ(seen.size(), 2u);  // both prompts were reached
}

TEST_P(Arrival, DisposeLeavesNoListenerOnAnyButton) {
  PageScene s;
  s.reach(GetParam());
  std::vector<GameButton*> buttons;
  std::vector<Node*> stack{s.page()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* b = n->getComponent<GameButton>()) buttons.push_back(b);
    for (size_t i = 0; i < n->childCount(); ++i) stack.push_back(n->child(i));
  }
  ASSERT_GE(buttons.size(), 5u);
  size_t connected = 0;
  for (GameButton* b : buttons) connected += b->listenerCount();
  EXPECT_EQ(connected, buttons.size());  // each button has its one handler
  s.page()->getComponent<PageInterface>()->Dispose();
  for (GameButton* b : buttons) EXPECT_EQ(b->listenerCount(), 0u) << b->node().name();
  EXPECT_TRUE(s.page()->destroying());
  s.hw.step();
  EXPECT_FALSE(s.control->CurGameView);
}

INSTANTIATE_TEST_SUITE_P(ShellPages, Arrival, ::testing::Values(1, 3, 4));

}  // namespace
