#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/DesktopActivity.h"
#include "app/GameServices.h"
#include "app/LocalLeaderboard.h"
#include "app/Options.h"
#include "scene/host/Host.h"
#include "scene/storage/FolderLock.h"
#include "scene/storage/Prefs.h"

namespace scene {
class World;
}

// What the game keeps on disk: the data folder (made if missing), held by this game alone, and
// the preference store in it, handed to the game as its GameStore. Made before the world and
// gone after it, so every write of the game, up to the last one at quit, reaches the store.
class AppStorage {
 public:
  // Null when the data folder cannot be made (logged), or when another game holds it: then
  // nothing in it is touched and `inUse`, if given, says so in one line for the player.
  static std::unique_ptr<AppStorage> open(const AppOptions& options, std::string* inUse = nullptr);
  // What a second start on `folder` tells the player; holder is the other game's process id.
  static std::string folderInUseText(const std::string& folder, const std::string& holder);
  AppStorage(const AppStorage&) = delete;
  AppStorage& operator=(const AppStorage&) = delete;

  const std::string& dataFolder() const { return folder_; }
  scene::SqlitePreferences& prefs() { return *prefs_; }

 private:
  AppStorage(std::string folder, std::unique_ptr<scene::FolderLock> lock);
  std::string folder_;
  // Taken before the store opens and let go after it has closed.
  std::unique_ptr<scene::FolderLock> lock_;
  std::unique_ptr<scene::SqlitePreferences> prefs_;
  std::optional<GameStore> store_;
};

// Everything tied to one world: the desktop activity, the channel its answers travel on, and
// the game's services with the settings from the command line and that activity as the
// game's host. Ends before the world does.
class DesktopSession {
 public:
  DesktopSession(scene::World& world, const AppStorage& storage, const AppOptions& options,
                 DesktopActivity::Hooks hooks = DesktopActivity::desktopHooks());
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  DesktopActivity& activity() { return *activity_; }
  LocalLeaderboard& leaderboard() { return leaderboard_; }

 private:
  scene::HostChannel channel_;
  LocalLeaderboard leaderboard_;
  std::unique_ptr<DesktopActivity> activity_;
  std::optional<GameServices> services_;
};
