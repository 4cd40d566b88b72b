// Level star and score strings come from the sync service and the phone's side.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/GameData.h"
#include "levels/LevelConfig.h"
#include "scene/storage/Prefs.h"
#include "scene/system/Log.h"

// Runs one text through the level-list reader, the star loader and the unlock lookup, then asks
// for one level's score. Results are not compared, so only a crash or a sanitizer report marks an
// input as bad. The resets come first to clear the static game state between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static scene::MemoryPreferences prefs;
  static const bool ready = [] {
    scene::Log::setSink([](scene::LogLevel, std::string_view) {});
    return true;
  }();
  (void)ready;
  GameData::ResetForTests();
  LevelConfig::ResetForTests();
  GameData::SetPreferenceStore(&prefs);
  LevelConfig::total_level = 20;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  GameData::InitLevelAry(text, "score");
  GameData::LoadGameData(0, "star", text);
  (void)GameData::GetUnlockLevel(text);
  (void)GameData::getScoreOflevel(3);
  return 0;
}
