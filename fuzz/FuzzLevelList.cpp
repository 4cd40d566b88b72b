// The downloaded level list is read from the cache as the level page reads it: the built-in
// list first, then this one appended, the saved lists padded and the map laid out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "board/GameConfig.h"
#include "data/GameData.h"
#include "levels/LevelCatalog.h"
#include "levels/LevelConfig.h"
#include "platform/UHttp.h"
#include "scene/formats/Json.h"
#include "scene/storage/Files.h"
#include "scene/storage/Prefs.h"

namespace {

void freshRun(scene::MemoryPreferences& prefs) {
  GameData::ResetForTests();
  GameConfig::ResetForTests();
  LevelConfig::ResetForTests();
  prefs.deleteAll();
  GameData::SetPreferenceStore(&prefs);
  GameData::InitAry();
  GameData::levelStarAry.assign(20, 0);
  GameData::levelScoreAry.assign(20, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silenceLog();
  static scene::MemoryPreferences prefs;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The list on its own, into an empty catalogue.
  freshRun(prefs);
  const bool listed = LevelCatalog::AnalysisJson(text, false);
  const size_t own = GameConfig::levelList.size();
  fuzz::require(listed || own == 0, "a refused list adds nothing");

  if (listed) {
    // Entry by entry as the list has them: "W" non-zero is a check, "F" the file.
    const scene::JsonValue levels =
        scene::parseJson(text).value.member("Levels", scene::JsonType::Array);
    fuzz::require(levels.ok() && levels.size() == own, "every listed level is taken");
    for (size_t k = 0; k < own; ++k) {
      const LevelUO& level = GameConfig::levelList[k];
      const scene::JsonValue item = levels.at(k);
      fuzz::require(level.Check == (item.member("W").toInt() != 0) &&
                        level.levelFile == item.member("F").toString(),
                    "an entry is its level object");
    }
  }

  freshRun(prefs);
  LevelCatalog::Read(text);
  const size_t total = GameConfig::levelList.size();
  fuzz::require(total == 20 + own, "the downloaded entries follow the 20 built-in ones");
  fuzz::require(LevelConfig::total_level == static_cast<int>(total), "total_level counts them");
  fuzz::require(LevelCatalog::IsRead(), "the catalogue is read");
  fuzz::require(GameData::levelStarAry.size() == total && GameData::levelScoreAry.size() == total,
                "the saved lists cover every level");

  const scene::DataFolder folder("/fuzz-data");
  for (size_t k = 0; k < total; ++k) {
    const LevelUO& level = GameConfig::levelList[k];
    fuzz::require(level.isResources == (k < 20), "only the built-in entries are resources");
    fuzz::require(!level.levelFile.empty(), "every entry names a file");
    if (level.isResources) continue;
    // The board asks the loader for this name; it may only ever be a file in the cache.
    const std::optional<std::string> name = UHttp::CacheName(level.levelFile + ".txt");
    if (!name) continue;
    const std::optional<std::string> path = folder.cachePath(*name);
    fuzz::require(path.has_value(), "a cache name has a cache path");
    fuzz::require(path->rfind(folder.cacheFolder(), 0) == 0 &&
                      path->find('/', folder.cacheFolder().size()) == std::string::npos,
                  "a cache path is a file directly in the cache folder");
  }

  LevelConfig::init();
  LevelConfig::SetMapLength();
  fuzz::require(LevelConfig::mapLength >= LevelConfig::total_level &&
                    LevelConfig::mapLength % LevelConfig::LEVELS_PER_PAGE == 0,
                "the map has whole pages for every level");
  return 0;
}
