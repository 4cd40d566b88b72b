#pragma once

// The whole game offline in a headless world on the fake clock, started the way the desktop
// starts it (app/GameServices.h): the game's statics fresh, a store and a data folder, the
// game's services with a recording host, and its pages registered. The whole-game tests
// (tests/support/OfflineGame.h) and the benchmarks (bench/BenchGame.h) start the game here.

#include <filesystem>
#include <memory>
#include <optional>

#include "app/GameServices.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"

class GameControl;

// Puts every game-wide static (settings, progress, counters, pools, screen fit, data folder,
// downloaded pictures) back to its start value, as in a fresh run.
void resetGameStatics();

class HeadlessGame {
 public:
  struct Setup {
    // The data folder, made with its download cache folder (Resources/).
    std::filesystem::path folder;
    // Kept: one device met again at each launch. Its saved data is a SQLite store in the folder,
    // as the desktop keeps it, and the folder stays when the game ends. Else the store is in
    // memory and the folder goes with the game.
    bool keep = false;
  };

  explicit HeadlessGame(const Setup& setup);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Instantiates the game's root; register anything else (overlays) before.
  void start();
  GameControl* control() const;

 private:
  // Made first and gone last: the statics are fresh for the game and again after its teardown.
  struct StaticsReset {
    StaticsReset() { resetGameStatics(); }
    ~StaticsReset() { resetGameStatics(); }
    StaticsReset(const StaticsReset&) = delete;
    StaticsReset& operator=(const StaticsReset&) = delete;
  } reset_;

 public:
  scene::MemoryPreferences prefs;  // the store unless the folder is kept

 private:
  const bool keep_;
  std::unique_ptr<scene::SqlitePreferences> kept_;
  // The store and the host outlive the world's teardown.
  std::optional<GameStore> store_;

 public:
  scene::RecordingHost host;
  scene::HeadlessWorld hw;
  std::filesystem::path data;

 private:
  std::optional<GameServices> services_;
};
