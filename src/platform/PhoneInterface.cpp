#include "platform/PhoneInterface.h"

#include <utility>

#include "data/GameData.h"
#include "platform/SyncService.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void PhoneInterface::UpdateOnlineConfig() {
  startSync(SyncService::GET_UPDATE(*this));
}

void PhoneInterface::RequestGameData() {
  startSync(SyncService::GET(*this));
}

void PhoneInterface::SaveLeveStarAndScore(int score, const std::string& stardata,
                                          const std::string& scoredata) {
  startSync(SyncService::PostLeveStarAndScore(*this, score, stardata, scoredata));
}

void PhoneInterface::SaveModeScore(int mode, int score) {
  startSync(SyncService::PostModeScore(*this, mode, score));
}

std::string PhoneInterface::adaptationHost(std::string_view hostStr, std::string_view part) {
  return SyncService::adaptationHost(hostStr, part);
}

bool PhoneInterface::SaveKeyValue(std::string_view key, std::string_view JsonStr,
                                  const scene::JsonValue& data) {
  return SyncService::SaveKeyValue(key, JsonStr, data);
}

void PhoneInterface::startSync(scene::Routine routine) {
  // Owned by the bridge: a request under way dies with it.
  world().routines().start(*this, std::move(routine));
}

int PhoneInterface::TakeScoreToSubmit(int index, const char* bridge) {
  // Both lists are indexed below, so the mode must fit the shorter one.
  if (index < 0 || static_cast<std::size_t>(index) >= GameData::SubmitHighScore.size() ||
      static_cast<std::size_t>(index) >= GameData::CanSubmitToServer.size()) {
    scene::Log::warn(bridge, ": SubmitScoreAuto of unknown mode ", index);
    return 0;
  }
  const int a = GameData::getHighScore(index);
  if (a == 0) return 0;
  const auto i = static_cast<std::size_t>(index);
  // Only a rise counts: with 300 handed over, a high score of 300 gives 0, while 350 is recorded,
  // marked for upload and returned, so repeating the call then gives 0.
  if (GameData::SubmitHighScore[i] >= a) return 0;
  GameData::SubmitHighScore[i] = a;
  GameData::CanSubmitToServer[i] = true;
  return a;
}
