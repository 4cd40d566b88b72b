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
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/render/RenderOffscreen.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "support/LogCapture.h"
#include "support/OfflineGame.h"
#include "support/Screenshots.h"

namespace {

// Runs the whole game scene on the offline harness and checks that its pages can be reached. The
// constructor starts the game before each test body, so a body begins with a live world. It then
// steps that world through hw, looks up the current page by its type and presses buttons through
// tap.
class GameScene : public ::testing::Test {
 protected:
  GameScene() { game.start(); }

  template <class Page>
  Page* shown() const {
    return game.shown<Page>();
  }
  // The assertion leaves only this helper when the button is gone: the failure is recorded, but
  // the calling test goes on with its next line.
  void tap(const scene::Ref<GameButton>& button) {
    ASSERT_TRUE(button);
    game.tapNode(button->node());
  }

  testsupport::OfflineGame game{"scene"};
  // Refers into game, so it has to stay declared after it: members are initialised in declaration
  // order.
  scene::HeadlessWorld& hw = game.hw;
};

TEST_F(GameScene, StartsOnTheMenuAndThePlayerReachesTheLevelMapAndBack) {
  hw.run(0.3);
  MenuPage* menu = shown<MenuPage>();
  ASSERT_NE(menu, nullptr) << "the menu is shown after start-up";
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
  EXPECT_TRUE(GameData::GameInterface);

  // The menu is drawn and saved only when a path for the picture was requested; otherwise the test
  // goes straight on to the tap.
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
