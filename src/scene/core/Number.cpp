#include "scene/core/Number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace scene {

namespace {

// libc++ 13 has no floating-point from_chars; strtod reads the same decimal forms once the
// forms from_chars refuses (leading space or '+', hexadecimal) are turned away first.
template <class T>
bool parseFloat(std::string_view s, T& out) {
  if (s.empty()) return false;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = v;
  return true;
#else
  const std::string_view body = s.front() == '-' ? s.substr(1) : s;
  if (body.empty()) return false;
  const char first = body.front();
  const bool digit = first >= '0' && first <= '9';
  if (!digit && first != '.' && first != 'i' && first != 'I' && first != 'n' && first != 'N') {
    return false;
  }
  if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) return false;
  const std::string text(s);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  if constexpr (std::is_same_v<T, float>) {
    if (std::isfinite(v) && std::fabs(v) > 3.4028234663852886e38) return false;
  }
  out = static_cast<T>(v);
  return true;
#endif
}

}  // namespace

bool parseNumber(std::string_view s, float& out) {
  return parseFloat(s, out);
}
bool parseNumber(std::string_view s, double& out) {
  return parseFloat(s, out);
}

}  // namespace scene
