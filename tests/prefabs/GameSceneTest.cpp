// The game's own scene, started the way the desktop host starts it: real templates, real
// controller start-up, a player tapping through the pages.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/GameDataFixture.h"
#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "levels/LevelPage.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/Host.h"
#include "scene/RenderOffscreen.h"
#include "scene/TestDriver.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

namespace {

class GameScene : public ::testing::Test {
 protected:
  GameScene() {
    data_test::ResetStatics();
    GameControl::GAME_STATE = 0;
    GameData::SetPreferenceStore(&prefs);
    GameData::SetRandom(&hw.world().random());
    // Nothing listens on the discard port: the sync and content requests fail at once, as
    // offline.
    GameData::SyncServicePort = "9";
    GameData::SetContentHost("http://127.0.0.1:9/");
    UHttp::SetDataFolder(data.string());
    scene::setHostActivity(&host);
    prefabs::registerGameScene(hw.world());
    hw.world().instantiate(prefabs::kGameSceneTemplate);
  }
  ~GameScene() override {
    scene::setHostActivity(nullptr);
    GameData::GameInterface.reset();
    data_test::ResetStatics();
    std::filesystem::remove_all(data);
  }

  template <class Page>
  Page* shown() const {
    Node* control = hw.findDeep("GameControl");
    Page* page = control ? control->getComponentInChildren<Page>() : nullptr;
    return page && page->init && page->node().position().x == 0 ? page : nullptr;
  }
  void tap(const scene::Ref<GameButton>& button) {
    ASSERT_TRUE(button);
    const scene::Vec3 p = CoordinateSystem::WorldToFlash(button->node().position());
    hw.tap({p.x, p.y});
  }

  using Node = scene::Node;
  scene::HeadlessWorld hw;
  scene::MemoryPreferences prefs;
  scene::RecordingHost host;
  std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("orbelle-scene-" + std::to_string(::getpid()));
};

TEST_F(GameScene, StartsOnTheMenuAndThePlayerReachesTheLevelMapAndBack) {
  hw.run(0.3);
  MenuPage* menu = shown<MenuPage>();
  ASSERT_NE(menu, nullptr) << "the menu is shown after start-up";
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
  EXPECT_TRUE(GameData::GameInterface);

  if (const auto path = testsupport::requestedShotPath("game_menu.png")) {
    scene::OffscreenRenderer shot(hw.world().screenSize());
    shot.draw(hw.world());
    EXPECT_TRUE(shot.savePng(*path));
  }

  tap(menu->PlayButton);
  hw.run(0.7);
  LevelPage* map = shown<LevelPage>();
  ASSERT_NE(map, nullptr) << "START leads to the level map";
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::LEVEL_INDEX);

  tap(map->MenuButton);
  hw.run(0.7);
  EXPECT_NE(shown<MenuPage>(), nullptr) << "the map's home button leads back";
}

TEST_F(GameScene, EveryPageTheControllerSwitchesToHasItsTemplate) {
  EXPECT_TRUE(prefabs::gameSceneComplete(hw.world()));
}

}  // namespace
