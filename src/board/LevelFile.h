#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/CellData.h"

// Level files as the game ships them: read with GameConfig::getLevelData, written here in the
// built-in files' own layout (one row of eight squares a line), so a level read and written
// unchanged is the same bytes.
class LevelFile {
 public:
  // Level files stay far below this; a larger file is not one.
  static constexpr size_t kReadCap = 64 * 1024;

  static std::string text(const std::vector<CellData>& squares);

  // The squares of a level file on disk, or nothing with why it is not one.
  static std::optional<std::vector<CellData>> open(const std::string& path, std::string* why);
  // Writes a temporary beside it and renames it over the file; false (with why) when that fails.
  static bool save(const std::string& path, const std::vector<CellData>& squares, std::string* why);
};
