#pragma once

#include <optional>
#include <string_view>

// Reading the level catalogue (GameConfig::levelList): the built-in list first, then the cached
// downloaded list. The level page fetches the cached text and hands the outcome here.
class LevelCatalog {
 public:
  // The most levels the catalogue holds, the built-in ones and a downloaded list's together:
  // the sync service takes level strings of at most this many levels, and every upload carries
  // one piece per level of the catalogue.
  static constexpr int kMaxLevels = 1000;
  // The built-in list's entries.
  static int BuiltInCount();

  // Parses a level list {"Levels":[{"W":int,"F":"name"}, ...]} and appends its entries. A list
  // that is not well formed as a whole (bad JSON, no "Levels" array, an entry without an integer
  // "W" or a non-empty string "F") adds nothing and returns false.
  static bool AnalysisJson(std::string_view JsonTxt, bool isResources);
  // A downloaded list (not isResources) that would take the catalogue past kMaxLevels is refused
  // the same way, with a log line.
  //
  // Whether AnalysisJson would take a downloaded list; the catalogue is not touched.
  static bool IsLevelList(std::string_view JsonTxt);

  // The cached downloaded list was read: append it, count the catalogue, pad the saved lists.
  // A malformed list is treated like a missing one.
  static void LocalListLoaded(std::string_view text);
  // There is no readable cached list: the catalogue is what is held (the built-in levels).
  static void LocalListMissing();

  // The whole reading in one call, for a caller that already has the cached text (or none):
  // nothing when the catalogue was read before in this run.
  static void Read(std::optional<std::string_view> cachedList);

  static bool IsRead();
};
