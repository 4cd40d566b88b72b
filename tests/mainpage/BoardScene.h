#pragma once

// The whole game in a headless world, with a player who reaches the board the way a person
// does: START on the menu, then a level on the map.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/MainPage.h"
#include "data/GameDataFixture.h"
#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "levels/LevelPage.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/Files.h"
#include "scene/Host.h"
#include "scene/Prefs.h"
#include "scene/TestDriver.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"

namespace mainpage_test {

class BoardScene : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  BoardScene() {
    data_test::ResetStatics();
    GameControl::GAME_STATE = 0;
    GameData::SetPreferenceStore(&prefs);
    GameData::SetRandom(&hw.world().random());
    // Offline: nothing listens on the discard port.
    GameData::SyncServicePort = "9";
    GameData::SetContentHost("http://127.0.0.1:9/");
    std::filesystem::create_directories(data / "Resources");
    UHttp::SetDataFolder(data.string());
    scene::setHostActivity(&host);
    hw.world().random().seed(7);
    prefabs::registerGameScene(hw.world());
    hw.world().instantiate(prefabs::kGameSceneTemplate);
    hw.run(0.3);
  }
  ~BoardScene() override {
    scene::setHostActivity(nullptr);
    GameData::GameInterface.reset();
    data_test::ResetStatics();
    std::filesystem::remove_all(data);
  }

  template <class Page>
  Page* shown() const {
    scene::Node* control = hw.findDeep("GameControl");
    GameControl* c = control ? control->getComponent<GameControl>() : nullptr;
    scene::Node* cur = c ? c->CurGameView.get() : nullptr;
    Page* page = cur ? cur->getComponent<Page>() : nullptr;
    return page && page->init && !c->PreGameView ? page : nullptr;
  }
  GameControl* control() const {
    scene::Node* n = hw.findDeep("GameControl");
    return n ? n->getComponent<GameControl>() : nullptr;
  }
  void tapNode(const scene::Node& n) {
    const scene::Vec3 p = CoordinateSystem::WorldToFlash(n.position());
    hw.tap({p.x, p.y});
  }

  // Menu → map → level n, until the field has slid in.
  MainPage* openLevel(int n) {
    if (MenuPage* menu = shown<MenuPage>()) {
      tapNode(menu->PlayButton->node());
      hw.run(0.8);
    }
    if (!shown<LevelPage>()) return nullptr;
    control()->LevelSelectHandle(n);
    hw.run(0.8);
    MainPage* page = shown<MainPage>();
    if (page) hw.run(0.4);  // the field's slide-in
    return page;
  }

  // A level of the player's own, played as level `n` of the catalogue (read from the cache).
  void useLevelFile(int n, const std::string& name, const std::string& text) {
    ASSERT_TRUE(scene::writeText((data / "Resources" / (name + ".txt")).string(), text));
    ASSERT_GE(static_cast<int>(GameConfig::levelList.size()), n);
    LevelUO& entry = GameConfig::levelList[static_cast<size_t>(n - 1)];
    entry.Check = false;
    entry.isResources = false;
    entry.levelFile = name;
  }

  // Reaches the map once so the catalogue is read.
  void readCatalogue() {
    if (MenuPage* menu = shown<MenuPage>()) {
      tapNode(menu->PlayButton->node());
      hw.run(0.8);
    }
  }

  scene::HeadlessWorld hw;
  scene::MemoryPreferences prefs;
  scene::RecordingHost host;
  std::filesystem::path data = std::filesystem::temp_directory_path() /
                               ("orbelle-board-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// 64 squares from a picture: '.' a plain square, '1'/'2' bricks, '#' a hole; presets from a
// second picture of gem codes ('1'…'7', 'B' bomb, '.' none).
inline std::string levelXml(const std::string& bricks, const std::string& gems = "") {
  std::string out = "<cells>";
  int k = 0;
  for (size_t i = 0; i < bricks.size(); ++i) {
    const char ch = bricks[i];
    if (ch != '.' && ch != '1' && ch != '2' && ch != '#') continue;
    const int b = ch == '#' ? -1 : ch == '.' ? 0 : ch - '0';
    int c = -1;
    if (!gems.empty()) {
      int seen = 0;
      for (char g : gems) {
        if (g == ' ' || g == '\n') continue;
        if (seen++ == k) {
          c = g == '.' ? -1 : g == 'B' ? 21 : g - '0';
          break;
        }
      }
    }
    out += "<cl b=\"" + std::to_string(b) + "\" c=\"" + std::to_string(c) + "\"/>";
    ++k;
  }
  return out + "</cells>";
}

}  // namespace mainpage_test
