// The promotion icon against a loopback content server: when it is offered, where it shows, its
// pulse, the press that opens the store page once for good, and pictures that do not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "display/GameButton.h"
#include "platform/PromoScene.h"
#include "support/LogCapture.h"

using promo_test::kApp;
using promo_test::kIcon;
using promo_test::PromoScene;

namespace {

TEST(FlowAds, OfferedIconIsDownloadedCachedAndShownWhereAsked) {
  PromoScene p;
  ASSERT_NE(p.ads, nullptr);
  EXPECT_FALSE(p.shown()) << "hidden from the start";
  ASSERT_TRUE(p.ready());
  EXPECT_EQ(p.iconRequests(), 1u);
  EXPECT_TRUE(std::filesystem::exists(UHttp::GetLocalDataPath() + kIcon + ".png"));
  ASSERT_TRUE(p.ads->Texture);
  EXPECT_EQ(p.ads->Texture->width, 40);
  EXPECT_EQ(p.image()->drawable()->sortingLayer(), FlowAds::LAYER);
  EXPECT_FALSE(p.shown()) << "loading alone shows nothing";

  p.ads->ShowFlowAds(70, 60);
  EXPECT_TRUE(p.shown());
  EXPECT_NEAR(p.at().x, 70, 0.01);
  EXPECT_NEAR(p.at().y, 60, 0.01);
  p.ads->HideFlowAds();
  EXPECT_FALSE(p.shown());

  // The next run reads the cached copy and asks the server for nothing.
  p.place();
  ASSERT_TRUE(p.ready());
  EXPECT_EQ(p.iconRequests(), 1u);
  p.ads->ShowFlowAds(240, 60);
  EXPECT_TRUE(p.shown());
}

TEST(FlowAds, NotOfferedMakesNoLoaderAndShowsNothing) {
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  const std::vector<Case> cases = {
      {"no icon named", [] { GameData::flowtujian_icon.clear(); }},
      {"no app named", [] { GameData::flowtui_appleId.clear(); }},
      {"pressed before", [] { GameData::SaveIntPrefs(FlowAds::PressedKey(kApp), 1); }},
      {"no network", [] { GameData::NetAvailable = 0; }},
  };
  for (const Case& c : cases) {
    PromoScene p;
    c.set();
    EXPECT_FALSE(p.ads->CanShow()) << c.what;
    p.ads->Init();
    p.ads->ShowFlowAds(70, 60);  // retries Init, still not offered
    p.s.hw.step(5);
    EXPECT_FALSE(p.ads->Http) << c.what;
    EXPECT_EQ(p.adsNode->childCount(), 1u) << c.what << ": only the picture, no loader";
    EXPECT_FALSE(p.shown()) << c.what;
    EXPECT_EQ(p.iconRequests(), 0u) << c.what;
  }
}

TEST(FlowAds, AppNamedDuringTheRunIsPickedUpAtTheNextShow) {
  PromoScene p;
  GameData::flowtujian_icon.clear();
  p.ads->Init();
  EXPECT_FALSE(p.ads->Http);
  GameData::flowtujian_icon = kIcon;
  p.ads->ShowFlowAds(70, 60);
  ASSERT_TRUE(p.ads->Http);
  ASSERT_TRUE(p.waitForRead());
  EXPECT_FALSE(p.shown()) << "the show that started the read shows nothing yet";
  p.ads->ShowFlowAds(70, 60);
  EXPECT_TRUE(p.shown());
}

TEST(FlowAds, WithoutNetworkALoadedIconStaysHiddenUntilTheNetworkIsBack) {
  PromoScene p;
  ASSERT_TRUE(p.ready());
  GameData::NetAvailable = 0;
  p.ads->ShowFlowAds(70, 60);
  EXPECT_FALSE(p.shown());
  GameData::NetAvailable = 1;
  p.ads->ShowFlowAds(70, 60);
  EXPECT_TRUE(p.shown());
}

TEST(FlowAds, PressPlaysTheButtonSoundOpensTheStorePageAndRetiresTheApp) {
  struct Case {
    int platform;
    std::string page;
  };
  for (const Case& c : {Case{GameConfig::ANDROID, "OpenGooglePlay " + kApp},
                        Case{GameConfig::IPHONE, "OpenAppleAppPage " + kApp}}) {
    PromoScene p;
    GameData::Platform = c.platform;
    ASSERT_TRUE(p.ready());
    p.ads->ShowFlowAds(240, 400);
    p.s.tapOn(p.ads->ImageButton->node());
    const int sound = p.s.log.at(pages_test::kPlayButton);
    const int page = p.s.log.at(c.page);
    ASSERT_GE(page, 0) << c.page;
    EXPECT_GE(sound, 0);
    EXPECT_LT(sound, page) << "the button sound comes first";
    EXPECT_EQ(p.s.log.count(c.page), 1u);
    EXPECT_FALSE(p.shown());
    EXPECT_FALSE(p.ads->loadAds);
    EXPECT_EQ(GameData::ReadIntPrefs(FlowAds::PressedKey(kApp), 0), 1);
    EXPECT_EQ(p.ads->ImageButton->listenerCount(), 0u);

    p.ads->ShowFlowAds(240, 400);
    EXPECT_FALSE(p.shown()) << "not again in this run";
    p.place();
    p.ads->Init();
    p.ads->ShowFlowAds(240, 400);
    p.s.hw.step(3);
    EXPECT_FALSE(p.ads->Http) << "nor in the next";
    EXPECT_FALSE(p.shown());
  }
}

TEST(FlowAds, PagesShowItByNameWithTheirTableAndPageChangesHideIt) {
  PromoScene p;
  ASSERT_TRUE(p.ready());
  p.s.launch();  // the menu shows it at (70, 60)
  EXPECT_TRUE(p.shown());
  EXPECT_NEAR(p.at().x, 70, 0.01);
  EXPECT_NEAR(p.at().y, 60, 0.01);
  EXPECT_EQ(p.ads->ImageButton->listenerCount(), 1u);

  // Leaving the menu hides it; the help page shows it again: still one press listener.
  p.s.control->GoToPage(GameControl::HELP_INDEX, nullptr);
  p.s.hw.run(0.6);
  EXPECT_TRUE(p.shown());
  EXPECT_EQ(p.ads->ImageButton->listenerCount(), 1u);

  // A window's calls, by name.
  p.adsNode->call("ShowFlowAds", scene::makeParams({{"x", 240.0f}, {"y", 60.0f}}));
  EXPECT_NEAR(p.at().x, 240, 0.01);
  EXPECT_EQ(p.ads->ImageButton->listenerCount(), 1u);
  p.adsNode->call("HideFlowAds");
  EXPECT_FALSE(p.shown());
  EXPECT_EQ(p.ads->ImageButton->listenerCount(), 0u);

  // A table without its position is refused, logged.
  LogCapture log;
  p.adsNode->call("ShowFlowAds", scene::makeParams({{"x", 240.0f}}));
  EXPECT_FALSE(p.shown());
  EXPECT_TRUE(log.contains("ShowFlowAds without x and y"));
}

TEST(FlowAds, PulsesInSizeAroundItsScaleAndComesBack) {
  PromoScene p;
  ASSERT_TRUE(p.ready());
  p.ads->ShowFlowAds(70, 60);
  std::vector<float> scales;
  for (int i = 0; i < 100; ++i) {  // 1.67 s: one whole cycle is 1.4 s
    p.s.hw.step();
    scales.push_back(p.adsNode->localScale().x);
  }
  const auto [lo, hi] = std::minmax_element(scales.begin(), scales.end());
  EXPECT_GT(*hi, 1.06f);
  EXPECT_LE(*hi, 1.08f + 1e-4f);
  EXPECT_LT(*lo, 0.9f);
  EXPECT_GE(*lo, 0.88f - 1e-4f);
  EXPECT_TRUE(std::any_of(lo, scales.end(), [](float s) { return std::abs(s - 1) < 0.02f; }))
      << "back to its own size after the smallest";
  EXPECT_NEAR(p.at().x, 70, 0.01) << "the pulse does not move it";
  EXPECT_NEAR(p.at().y, 60, 0.01);
}

TEST(FlowAds, PictureThatDoesNotLoadKeepsTheIconHiddenForTheRun) {
  struct Case {
    const char* what;
    std::string icon;  // the name the service gives; only kIcon is on the server
    std::string body;
  };
  const std::string png = promo_test::iconPng();
  for (const Case& c : {Case{"garbled", kIcon, "this is not a picture at all"},
                        Case{"cut short", kIcon, png.substr(0, png.size() / 2)},
                        Case{"empty", kIcon, ""}, Case{"missing", "not_there", ""}}) {
    PromoScene p;
    p.server.put(promo_test::kIconPath, c.body);
    GameData::flowtujian_icon = c.icon;
    LogCapture log;
    p.ads->Init();
    ASSERT_TRUE(p.waitForRead()) << c.what;
    EXPECT_FALSE(p.ads->loadAds) << c.what;
    EXPECT_TRUE(p.ads->Http) << c.what << ": the loader stays";
    EXPECT_TRUE(log.contains("FlowAds==icon not loaded==" + c.icon)) << c.what;
    p.ads->ShowFlowAds(70, 60);
    p.s.hw.step(3);
    EXPECT_FALSE(p.shown()) << c.what;
    EXPECT_EQ(p.server.requested().size(), 1u) << c.what << ": no second read";
    EXPECT_FALSE(std::filesystem::exists(UHttp::GetLocalDataPath() + c.icon + ".png")) << c.what;
  }
}

TEST(FlowAds, DisposeTakesTheIconAndItsLoaderAndTheControllerCopes) {
  PromoScene p;
  ASSERT_TRUE(p.ready());
  p.ads->ShowFlowAds(70, 60);
  scene::Ref<UHttp> http = p.ads->Http;
  scene::Ref<scene::Node> obj = p.adsNode;
  p.ads->Dispose();
  p.s.hw.step();
  EXPECT_FALSE(obj);
  EXPECT_FALSE(http);
  // Page changes with the icon gone.
  p.s.launch();
  p.s.control->GoToPage(GameControl::HELP_INDEX, nullptr);
  p.s.hw.run(0.6);
  EXPECT_NE(p.s.page(), nullptr);
}

}  // namespace
