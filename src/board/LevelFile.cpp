#include "board/LevelFile.h"

#include "board/GameConfig.h"
#include "scene/storage/Files.h"

std::string LevelFile::text(const std::vector<CellData>& squares) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cells>\n";
  const size_t cols = GameConfig::FIELD_COLUMNS;
  for (size_t k = 0; k < squares.size(); ++k) {
    out += k % cols == 0 ? "  " : " ";
    out += "<cl b=\"" + std::to_string(squares[k].B) + "\" c=\"" + std::to_string(squares[k].C) +
           "\"/>";
    if (k % cols == cols - 1 || k + 1 == squares.size()) out += "\n";
  }
  out += "</cells>\n";
  return out;
}

std::optional<std::vector<CellData>> LevelFile::open(const std::string& path, std::string* why) {
  const std::optional<std::string> t = scene::readText(path, kReadCap);
  if (!t) {
    if (why)
      *why = scene::fileExists(path) ? "cannot read it, or it is too large for a level file"
                                     : "no such file";
    return std::nullopt;
  }
  std::string reason;
  std::optional<std::vector<CellData>> data = GameConfig::getLevelData(*t, &reason);
  if (!data && why) *why = reason;
  return data;
}

bool LevelFile::save(const std::string& path, const std::vector<CellData>& squares,
                     std::string* why) {
  if (scene::writeText(path, text(squares))) return true;
  if (why) *why = "cannot write " + path;
  return false;
}
