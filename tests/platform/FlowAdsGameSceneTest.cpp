// The icon in the game's own scene: linked to the controller, read at start-up, shown by the
// menu once the picture is in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "data/GameDataFixture.h"
#include "platform/ContentServer.h"
#include "platform/FlowAds.h"
#include "platform/PromoScene.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"
#include "shell/GameControl.h"
#include "support/OfflineGame.h"

namespace {

TEST(FlowAdsGameScene, StartUpReadsTheIconAndTheMenuShowsItOnceItIsIn) {
  ContentServer server;
  // Offline but for the content, which comes from this server: sync requests fail at once.
  testsupport::OfflineGame game{"flowads"};
  scene::HeadlessWorld& hw = game.hw;
  scene::MemoryPreferences& prefs = game.prefs;
  GameData::SetContentHost(server.base());
  GameData::NetAvailable = 1;
  prefs.setString("flowtujian_icon", promo_test::kIcon);
  prefs.setString("flowtui_appleId", promo_test::kApp);
  server.put(promo_test::kIconPath, promo_test::iconPng());
  game.start();

  GameControl* control = GameControl::find(hw.world());
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->FlowAdsObject);
  FlowAds* ads = control->FlowAdsObject->getComponent<FlowAds>();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->Control.sameAs(control));

  for (int i = 0; i < 2000 && !ads->loadAds; ++i) {
    hw.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(ads->loadAds) << "start-up read the picture";
  EXPECT_FALSE(ads->Image->activeSelf()) << "the menu asked before the picture was in";

  // The failed sync requests cleared the network flag; the phone reports it back.
  EXPECT_EQ(GameData::NetAvailable, 0);
  GameData::NetAvailable = 1;
  // Round trip through the level map: the menu shows it on its set-up.
  control->GoToPage(GameControl::LEVEL_INDEX, nullptr);
  hw.run(0.7);
  EXPECT_FALSE(ads->Image->activeSelf());
  control->BackToPage(GameControl::MENU_INDEX, nullptr);
  hw.run(0.7);
  EXPECT_TRUE(ads->Image->activeSelf());
}

}  // namespace
