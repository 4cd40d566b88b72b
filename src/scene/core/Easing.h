#pragma once

#include <string_view>

namespace scene {

// An easing curve: value at progress `value` (0..1) between start and end.
using EaseFn = float (*)(float start, float end, float value);

// The engine knows curves only by name; the game supplies the catalogue.
class EaseCatalog {
 public:
  virtual ~EaseCatalog() = default;
  // Null when the name is unknown.
  virtual EaseFn find(std::string_view name) const = 0;
};

}  // namespace scene
