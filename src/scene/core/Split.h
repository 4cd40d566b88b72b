#pragma once

#include <string_view>
#include <vector>

namespace scene {

// The pieces between separators, empty ones included: "a||b" is three pieces, "" is one.
// The views point into `text`.
inline std::vector<std::string_view> splitOn(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

}  // namespace scene
