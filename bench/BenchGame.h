#pragma once

// The whole game, offline, in a headless world on a fake clock, for the benchmarks: the way a
// player meets it (menu first; START, the map and a level from there).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "board/GameConfig.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "levels/LevelConfig.h"
#include "levels/LevelPage.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/Device.h"
#include "scene/Host.h"
#include "scene/Log.h"
#include "scene/Node.h"
#include "scene/Prefs.h"
#include "scene/TestDriver.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"

namespace benchgame {

inline void resetStatics() {
  GameData::ResetForTests();
  GameConfig::ResetForTests();
  LevelConfig::ResetForTests();
  GameControl::GAME_STATE = 0;
  scene::setLocalDateTimeProvider({});
}

// Every fresh game warns that it is offline; those lines would drown the table. Errors show.
inline void quietLog() {
  static const bool once = [] {
    scene::Log::setSink([](scene::LogLevel level, std::string_view line) {
      if (level == scene::LogLevel::Error)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    return true;
  }();
  (void)once;
}

// The whole game, offline, in a headless world on a fake clock: the way a player reaches a
// board (menu, START, the map, a level).
class Game {
 public:
  explicit Game(uint64_t seed) {
    quietLog();
    resetStatics();
    static int made = 0;
    data_ = std::filesystem::temp_directory_path() /
            ("orbelle-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    world_ = std::make_unique<scene::HeadlessWorld>();
    GameData::SetPreferenceStore(&prefs_);
    GameData::SetRandom(&hw().world().random());
    // Nothing listens on the discard port: the game stays offline.
    GameData::SyncServicePort = "9";
    GameData::SetContentHost("http://127.0.0.1:9/");
    std::filesystem::create_directories(data_ / "Resources");
    UHttp::SetDataFolder(data_.string());
    scene::setHostActivity(&host_);
    hw().world().random().seed(seed);
    prefabs::registerGameScene(hw().world());
    hw().world().instantiate(prefabs::kGameSceneTemplate);
    hw().run(0.3);
  }
  ~Game() {
    // The world goes first: its components may still write to the store and the host.
    world_.reset();
    scene::setHostActivity(nullptr);
    GameData::GameInterface.reset();
    resetStatics();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  scene::HeadlessWorld& hw() { return *world_; }

  GameControl* control() const { return GameControl::find(world_->world()); }
  template <class Page>
  Page* shown() const {
    GameControl* c = control();
    return c ? c->shownPage<Page>() : nullptr;
  }

  // Menu to map, so the catalogue is read.
  void toMap() {
    MenuPage* menu = shown<MenuPage>();
    GameButton* play = menu ? menu->PlayButton.get() : nullptr;
    if (!play) return;
    const scene::Vec3 p = CoordinateSystem::WorldToFlash(play->node().position());
    hw().tap({p.x, p.y});
    hw().run(0.8);
  }
  MainPage* openLevel(int n) {
    toMap();
    if (!shown<LevelPage>() || !control()) return nullptr;
    control()->LevelSelectHandle(n);
    hw().run(0.8);
    MainPage* page = shown<MainPage>();
    if (page) hw().run(0.4);  // the field's slide-in
    return page;
  }
  // Level n of the catalogue read from a file of the cache instead.
  bool useLevelFile(int n, const std::string& name, const std::string& text) {
    toMap();
    if (static_cast<int>(GameConfig::levelList.size()) < n) return false;
    if (!scene::writeText((data_ / "Resources" / (name + ".txt")).string(), text)) return false;
    LevelUO& entry = GameConfig::levelList[static_cast<size_t>(n - 1)];
    entry.Check = false;
    entry.isResources = false;
    entry.levelFile = name;
    return true;
  }

 private:
  scene::MemoryPreferences prefs_;
  scene::RecordingHost host_;
  std::unique_ptr<scene::HeadlessWorld> world_;
  std::filesystem::path data_;
};

}  // namespace benchgame
