// When a page offers the rating or the recommended-app prompt, and what its buttons do.
#include <gtest/gtest.h>

#include <string>

#include "data/publicMethods.h"
#include "platform/PromptScene.h"
#include "scene/core/Random.h"

namespace {

using prompts_test::PromptScene;

enum class Which { Rate, Tui };

struct GateCase {
  const char* name;
  Which which;
  int net = 1;
  int rated = 0;
  int platform = GameConfig::IPHONE;
  int stampAgo = 20000;  // clock units since the last prompt; negative: a stamp in the future
  int rateOverDraw = 1;  // tuijian_Rate = the draw + this; 0 shuts the gate
  bool offered = true;
};

class Gate : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gate, OffersThePromptOnlyWhenEveryConditionHolds) {
  const GateCase c = GetParam();
  PromptScene p;
  const bool rate = c.which == Which::Rate;
  const char* key = rate ? "LastPopRateTimes" : "LastPopTuiTimes";
  if (!rate) {
    p.configureApp();
    PageInterface::ExistImageArr.push_back(prompts_test::kIcon);
  }
  GameData::NetAvailable = c.net;
  GameData::Rated = c.rated;
  GameData::Platform = c.platform;
  const int now = publicMethods::GetTimes();
  const int stamp = now - c.stampAgo;
  GameData::SaveIntPrefs(key, stamp);
  p.s.w.random().seed(7);
  scene::Random mirror(7);
  GameData::tuijian_Rate = mirror.range(0, 10) + c.rateOverDraw;

  if (rate)
    p.page()->node().call("ShowPopUpRate", scene::makeParams({{"value", false}}));
  else
    p.page()->node().call("showTuijianApp", scene::makeParams({{"value", false}}));

  ASSERT_EQ(p.popup() != nullptr, c.offered);
  // The stamp moves only for a prompt that is shown.
  EXPECT_EQ(GameData::ReadIntPrefs(key, 0), c.offered ? now : stamp);
  if (c.offered) {
    EXPECT_EQ(p.popup()->ObjAry.size(), rate ? 5u : 4u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, Gate,
    ::testing::Values(
        GateCase{"RateAllClear", Which::Rate},
        GateCase{"RateNoNetwork", Which::Rate, 0, 0, GameConfig::IPHONE, 20000, 1, false},
        GateCase{"RateAnswered", Which::Rate, 1, 1, GameConfig::IPHONE, 20000, 1, false},
        GateCase{"RateOnAndroid", Which::Rate, 1, 0, GameConfig::ANDROID, 20000, 1, false},
        GateCase{"RateTooSoon", Which::Rate, 1, 0, GameConfig::IPHONE, 9999, 1, false},
        GateCase{"RateJustLongEnough", Which::Rate, 1, 0, GameConfig::IPHONE, 10000, 1, true},
        GateCase{"RateStampAfterNewYear", Which::Rate, 1, 0, GameConfig::IPHONE, -5000, 1, false},
        GateCase{"RateDrawNotBelowRate", Which::Rate, 1, 0, GameConfig::IPHONE, 20000, 0, false},
        GateCase{"TuiAllClear", Which::Tui},
        GateCase{"TuiOnAndroid", Which::Tui, 1, 1, GameConfig::ANDROID},
        GateCase{"TuiNoNetwork", Which::Tui, 0, 0, GameConfig::IPHONE, 20000, 1, false},
        GateCase{"TuiTooSoon", Which::Tui, 1, 0, GameConfig::IPHONE, 9999, 1, false},
        GateCase{"TuiDrawNotBelowRate", Which::Tui, 1, 0, GameConfig::IPHONE, 20000, 0, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PromptGate, ShowTrueSkipsTheDrawAndAnOpenPromptBlocksAnother) {
  PromptScene p;
  GameData::tuijian_Rate = 0;
  p.page()->ShowPopUpRate(true);
  ASSERT_NE(p.popup(), nullptr);
  scene::Node* first = p.page()->PopupObj.get();
  // The clock moved on far enough, yet the open prompt keeps the stamp where it was.
  p.clock.day += 1;
  p.page()->ShowPopUpRate(true);
  p.page()->ShowThanksPop();
  EXPECT_EQ(p.page()->PopupObj.get(), first);
  EXPECT_EQ(GameData::ReadIntPrefs("LastPopRateTimes", 0) + 86400, publicMethods::GetTimes());
}

TEST(PromptGate, RecommendedAppNeedsBothSettingsAndAnUnviewedApp) {
  PromptScene p;
  p.configureApp();
  EXPECT_TRUE(p.page()->enableTuijian());
  GameData::tujian_icon = "";
  EXPECT_FALSE(p.page()->enableTuijian());
  p.configureApp();
  GameData::tujian_appId = "";
  EXPECT_FALSE(p.page()->enableTuijian());
  p.configureApp();
  GameData::SaveIntPrefs(prompts_test::kApp + "_tui", 1);
  EXPECT_FALSE(p.page()->enableTuijian());
  GameData::tujian_appId = "com.maker.other";  // a new app from the configuration
  EXPECT_TRUE(p.page()->enableTuijian());
}

struct ButtonCase {
  const char* name;
  const char* button;
  int platform;
  bool tui;
  const char* store;  // journal entry, "" for none
  int rated;          // Rated afterwards
  bool thanks;        // the thank-you prompt follows
};

class Buttons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(Buttons, TapReportsTheButtonAndTheOwnerActsOnIt) {
  const ButtonCase c = GetParam();
  PromptScene p;
  GameData::Platform = c.platform;
  if (c.tui) {
    p.configureApp();
    PageInterface::ExistImageArr.push_back(prompts_test::kIcon);
    p.page()->showTuijianApp(true);
  } else {
    p.page()->ShowPopUpRate(true);
  }
  ASSERT_NE(p.popup(), nullptr);
  p.s.log.clear();
  ASSERT_TRUE(p.press(c.button));

  EXPECT_EQ(GameData::Rated, c.rated);
  EXPECT_EQ(GameData::ReadIntPrefs("Rated", 0), c.rated);
  if (*c.store) {
    EXPECT_EQ(p.s.log.count(c.store), 1u);
  }
  EXPECT_EQ(p.s.log.count("OpenRatePage") + p.s.log.count("OpenGooglePlay " + prompts_test::kApp) +
                p.s.log.count("OpenAppleAppPage " + prompts_test::kApp),
            *c.store ? 1u : 0u);
  EXPECT_EQ(GameData::ReadIntPrefs(prompts_test::kApp + "_tui", 0),
            std::string(c.button) == "view" ? 1 : 0);
  if (c.thanks) {
    ASSERT_NE(p.popup(), nullptr);
    ASSERT_EQ(p.popup()->ObjAry.size(), 3u);
    EXPECT_NE(p.button("close"), nullptr);
    // Its close ends the exchange.
    ASSERT_TRUE(p.press("close"));
  }
  EXPECT_EQ(p.popup(), nullptr);
  EXPECT_EQ(WindowsBase::GetWinNum(), 0) << "the window id went back";
  p.s.hw.step();
  EXPECT_EQ(p.s.page()->findDeep("Popup"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, Buttons,
    ::testing::Values(ButtonCase{"LoveIt", "like", GameConfig::IPHONE, false, "OpenRatePage", 1,
                                 false},
                      ButtonCase{"NotReally", "nolike", GameConfig::IPHONE, false, "", 1, true},
                      ButtonCase{"CloseRating", "close", GameConfig::IPHONE, false, "", 0, false},
                      ButtonCase{"ViewOnAndroid", "view", GameConfig::ANDROID, true,
                                 "OpenGooglePlay com.maker.stardrift", 0, false},
                      ButtonCase{"ViewOnIphone", "view", GameConfig::IPHONE, true,
                                 "OpenAppleAppPage com.maker.stardrift", 0, false},
                      ButtonCase{"CloseApp", "close", GameConfig::ANDROID, true, "", 0, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PromptButtons, AnAnsweredRatingIsNeverOfferedAgain) {
  PromptScene p;
  p.page()->ShowPopUpRate(true);
  ASSERT_TRUE(p.press("like"));
  p.clock.month += 1;
  p.page()->ShowPopUpRate(true);
  EXPECT_EQ(p.popup(), nullptr);
}

}  // namespace
