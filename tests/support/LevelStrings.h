#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/core/Split.h"
#include "scene/formats/Json.h"

namespace testsupport {

// A stored star or score string as numbers; a piece that is not a number reads as -1, so a
// damaged string shows in the comparison instead of failing the parse.
inline std::vector<int> levelPieces(std::string_view text) {
  std::vector<int> out;
  for (const std::string_view piece : scene::splitOn(text, '|')) {
    const auto v = scene::parseDecimalInt(piece);
    out.push_back(v ? *v : -1);
  }
  return out;
}

}  // namespace testsupport
