#pragma once

// The whole game, offline, in a headless world on a fake clock, for the benchmarks: the way a
// player meets it (menu first; START, the map and a level from there).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/HeadlessGame.h"
#include "board/GameConfig.h"
#include "board/MainPage.h"
#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "levels/LevelConfig.h"
#include "levels/LevelPage.h"
#include "scene/core/Node.h"
#include "scene/host/Device.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"

namespace benchgame {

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

// A data folder of its own for each game of the run.
inline std::filesystem::path freshFolder() {
  quietLog();
  static int made = 0;
  return std::filesystem::temp_directory_path() /
         ("orbelle-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
}

// The whole game, offline, in a headless world on a fake clock, on its menu: the way a player
// reaches a board (menu, START, the map, a level).
class Game {
 public:
  explicit Game(uint64_t seed) : game_({freshFolder()}) {
    hw().world().random().seed(seed);
    game_.start();
    hw().run(0.3);
  }

  scene::HeadlessWorld& hw() { return game_.hw; }

  GameControl* control() const { return game_.control(); }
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
    if (!scene::writeText((game_.data / "Resources" / (name + ".txt")).string(), text))
      return false;
    LevelUO& entry = GameConfig::levelList[static_cast<size_t>(n - 1)];
    entry.Check = false;
    entry.isResources = false;
    entry.levelFile = name;
    return true;
  }

 private:
  HeadlessGame game_;
};

}  // namespace benchgame
