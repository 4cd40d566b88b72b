#include "board/GameConfig.h"

#include "scene/formats/Xml.h"
#include "scene/system/Log.h"

std::optional<std::vector<CellData>> GameConfig::getLevelData(std::string_view xml,
                                                              std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<std::vector<CellData>> {
    scene::Log::warn("getLevelData===", reason);
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  const scene::XmlDocument doc = scene::XmlDocument::parse(xml);
  if (!doc.ok()) return fail("not a level file: " + doc.error());
  const std::vector<scene::XmlNode> nodes = doc.select("cells/cl");
  const size_t squares = static_cast<size_t>(FIELD_ROWS) * static_cast<size_t>(FIELD_COLUMNS);
  // Extra elements are ignored, but with fewer than 8 × 8 = 64 the loop below would read past the
  // end of nodes.
  if (nodes.size() < squares)
    return fail("only " + std::to_string(nodes.size()) + " cl elements, not " +
                std::to_string(squares));
  std::vector<CellData> out;
  out.reserve(squares);
  for (size_t i = 0; i < squares; ++i) {
    const std::optional<int> b = nodes[i].intAttribute("b");
    const std::optional<int> c = nodes[i].intAttribute("c");
    // The number counts from 0, so cl 9 is row 1, column 1.
    if (!b || !c) return fail("cl " + std::to_string(i) + " has no integer b and c");
    out.emplace_back(*b, *c);
  }
  return out;
}
