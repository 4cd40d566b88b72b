#include "app/GameServices.h"

#include "data/GameData.h"
#include "platform/UHttp.h"
#include "scene/host/Host.h"
#include "scene/storage/Prefs.h"
#include "scene/system/Log.h"

GameStore::GameStore(scene::PreferenceStore& store, const std::string& folder) {
  GameData::SetPreferenceStore(&store);
  UHttp::SetDataFolder(folder);
}

GameStore::~GameStore() {
  GameData::SetPreferenceStore(nullptr);
}

GameServices::GameServices(scene::World& world, scene::HostActivity& host,
                           const GameSettings& settings)
    : host_(host) {
  GameData::SetRandom(&world.random());
  if (settings.screen) GameData::SetScreenPixels(settings.screen->width, settings.screen->height);
  // The game's developer switch clears saved progress, so plain debug only adds log lines.
  if (settings.developer) GameData::SetDebug(true);
  if (settings.debug) scene::Log::setDebug(true);
  if (!settings.hosts.server.empty()) GameData::SetServerHost(settings.hosts.server);
  if (!settings.hosts.syncPort.empty()) GameData::SyncServicePort = settings.hosts.syncPort;
  if (!settings.hosts.content.empty()) GameData::SetContentHost(settings.hosts.content);
  scene::setHostActivity(&host_);
}

GameServices::~GameServices() {
  if (scene::hostActivity() == &host_) scene::setHostActivity(nullptr);
  GameData::SetRandom(nullptr);
}
