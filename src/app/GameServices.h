#pragma once

// How the game starts with its services, the same on every host: the desktop (AppStorage and
// DesktopSession in app/DesktopApp.h) and the whole game offline for the tests and the
// benchmarks (app/HeadlessGame.h). Two steps around the world's life: a GameStore made before
// the world and gone after it, then GameServices made once the world is and gone before it.

#include <optional>
#include <string>

#include "scene/core/World.h"

namespace scene {
class HostActivity;
class PreferenceStore;
}  // namespace scene

// Where the game's requests go; an empty field keeps GameData's own.
struct GameHosts {
  std::string server;
  std::string syncPort;
  std::string content;
  // Nothing listens on the discard port: every request fails at once, as offline.
  static GameHosts offline() { return {"", "9", "http://127.0.0.1:9/"}; }
};

// Where the game keeps what it saves: the preference store handed to GameData and the data
// folder handed to the loader (its download cache is Resources/ there). Made before the world
// and gone after it, so every write of the game, up to the last one of the world's teardown,
// reaches the store.
class GameStore {
 public:
  GameStore(scene::PreferenceStore& store, const std::string& folder);
  ~GameStore();
  GameStore(const GameStore&) = delete;
  GameStore& operator=(const GameStore&) = delete;
};

// What the command line or a test asks of the game's settings.
struct GameSettings {
  GameHosts hosts;
  std::optional<scene::ScreenSize> screen;  // the screen GameData reports; none: its own
  bool developer = false;  // the game's developer switch: debug, saved progress cleared
  bool debug = false;      // debug lines in the log
};

// The services of one world: its random source and the screen handed to GameData, the hosts
// the game talks to, and the host activity the game's bridge calls. Made once the world is,
// gone before it.
class GameServices {
 public:
  GameServices(scene::World& world, scene::HostActivity& host, const GameSettings& settings);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

 private:
  scene::HostActivity& host_;
};
