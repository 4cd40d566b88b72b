#pragma once

#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace scene {

// The whole of `s` as a number: no sign but '-', no spaces, no trailing text, no hexadecimal
// floats, within the type's range. The one parser of numbers from text the game uses.
template <class T>
bool parseNumber(std::string_view s, T& out, int base = 10) {
  static_assert(std::is_integral_v<T>);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  return ec == std::errc() && end == s.data() + s.size();
}

bool parseNumber(std::string_view s, float& out);
bool parseNumber(std::string_view s, double& out);

}  // namespace scene
