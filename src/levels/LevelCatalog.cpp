#include "levels/LevelCatalog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "levels/LevelConfig.h"
#include "scene/formats/Json.h"
#include "scene/system/Log.h"

namespace {

// The entries of a well-formed list; nothing (logged) otherwise.
std::optional<std::vector<LevelUO>> parseList(std::string_view JsonTxt, bool isResources) {
  const scene::JsonParseResult parsed = scene::parseJson(JsonTxt);
  if (!parsed.ok()) {
    scene::Log::warn("AnalysisJson===not JSON===", parsed.error);
    return std::nullopt;
  }
  const scene::JsonValue levels = parsed.value.member("Levels", scene::JsonType::Array);
  if (!levels.ok()) {
    scene::Log::warn("AnalysisJson===no Levels array");
    return std::nullopt;
  }
  if (!isResources) {
    const std::size_t room = static_cast<std::size_t>(
        std::max(0, LevelCatalog::kMaxLevels - LevelCatalog::BuiltInCount()));
    if (levels.size() > room) {
      scene::Log::warn("AnalysisJson===level list of ", levels.size(),
                       " levels refused: with the built-in ones past the ",
                       LevelCatalog::kMaxLevels, " levels the sync service takes");
      return std::nullopt;
    }
  }
  std::vector<LevelUO> entries;
  entries.reserve(levels.size());
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const scene::JsonValue item = levels.at(k);
    const std::optional<std::int32_t> w = item.member("W", scene::JsonType::Number).toInt();
    const std::optional<std::string> f = item.member("F", scene::JsonType::String).toString();
    if (!w || !f || f->empty()) {
      scene::Log::warn("AnalysisJson===bad entry===", k);
      return std::nullopt;
    }
    LevelUO entry;
    entry.isResources = isResources;
    entry.Check = *w != 0;
    entry.levelFile = *f;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

int LevelCatalog::BuiltInCount() {
  static const int count = [] {
    const std::optional<std::vector<LevelUO>> entries = parseList(GameConfig::LocalConfig, true);
    return entries ? static_cast<int>(entries->size()) : 0;
  }();
  return count;
}

bool LevelCatalog::AnalysisJson(std::string_view JsonTxt, bool isResources) {
  // Parsed whole first, so a bad entry anywhere leaves the catalogue as it was.
  std::optional<std::vector<LevelUO>> entries = parseList(JsonTxt, isResources);
  if (!entries) return false;
  for (LevelUO& e : *entries) GameConfig::levelList.push_back(std::move(e));
  return true;
}

// Runs the full parse and discards the entries, so a rejected list is logged here too.
bool LevelCatalog::IsLevelList(std::string_view JsonTxt) {
  return parseList(JsonTxt, false).has_value();
}

void LevelCatalog::LocalListLoaded(std::string_view text) {
  if (!AnalysisJson(text, false)) {
    LocalListMissing();
    return;
  }
  // Counts the whole list, so 20 built-in and 5 downloaded levels give 25. Nothing here checks
  // IsRead, so a second call with the same text would append its entries again.
  LevelConfig::total_level = static_cast<int>(GameConfig::levelList.size());
  GameData::ReInitLevelStarAry();
  GameData::ReInitLevelScoreAry();
}

void LevelCatalog::LocalListMissing() {
  LevelConfig::total_level = static_cast<int>(GameConfig::levelList.size());
}

void LevelCatalog::Read(std::optional<std::string_view> cachedList) {
  // Prevents appending both lists twice. If they yield no entries, total_level stays 0 and a later
  // call reads again.
  if (IsRead()) return;
  AnalysisJson(GameConfig::LocalConfig, true);
  if (cachedList) {
    LocalListLoaded(*cachedList);
  } else {
    LocalListMissing();
  }
}

bool LevelCatalog::IsRead() {
  return LevelConfig::total_level > 0;
}
