#include "app/DesktopApp.h"

#include "scene/core/World.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"

std::unique_ptr<AppStorage> AppStorage::open(const AppOptions& options, std::string* inUse) {
  const std::string folder =
      options.dataDir.empty() ? scene::DataFolder::defaultPath() : options.dataDir;
  if (!scene::createFolder(folder)) {
    scene::Log::error("data folder cannot be made: ", folder);
    return nullptr;
  }
  // A second game on the folder would overwrite the first one's saves with its own.
  scene::FolderLock::Result held = scene::FolderLock::take(folder);
  if (held.outcome == scene::FolderLock::Outcome::InUse) {
    if (inUse) *inUse = folderInUseText(folder, held.holder);
    return nullptr;
  }
  if (held.outcome == scene::FolderLock::Outcome::Unavailable)
    scene::Log::warn("data folder not locked, another game could use it too: ", held.why);
  return std::unique_ptr<AppStorage>(new AppStorage(folder, std::move(held.lock)));
}

std::string AppStorage::folderInUseText(const std::string& folder, const std::string& holder) {
  return "Another Orbelle game" + (holder.empty() ? std::string() : " (process " + holder + ")") +
         " is using the data folder " + folder +
         ". This one ends without touching it: close the other game first, or give this one "
         "another folder with --data-dir.";
}

AppStorage::AppStorage(std::string folder, std::unique_ptr<scene::FolderLock> lock)
    : folder_(std::move(folder)), lock_(std::move(lock)) {
  scene::Log::info("data folder: ", folder_);
  prefs_ = std::make_unique<scene::SqlitePreferences>(folder_ + "/" +
                                                      scene::SqlitePreferences::kFileName);
  store_.emplace(*prefs_, folder_);
}

DesktopSession::DesktopSession(scene::World& world, const AppStorage& storage,
                               const AppOptions& options, DesktopActivity::Hooks hooks)
    : channel_(world), leaderboard_(storage.dataFolder() + "/" + LocalLeaderboard::kFileName) {
  activity_ = std::make_unique<DesktopActivity>(world, channel_, leaderboard_, options.links,
                                                std::move(hooks));
  GameSettings settings;
  settings.hosts = {options.serverHost, options.syncPort, options.contentHost};
  settings.screen = options.screen;
  settings.developer = options.developer;
  settings.debug = options.debug;
  services_.emplace(world, *activity_, settings);
}
