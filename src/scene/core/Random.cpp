#include "scene/core/Random.h"

#include <sstream>

namespace scene {

int Random::range(int min, int max) {
  ++draws_;
  if (max <= min + 1) return min;
  // Drawn by hand rather than with std::uniform_int_distribution so that a seed gives the
  // same game with every standard library.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t draw = engine_();
  while (draw >= limit) draw = engine_();
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float Random::range(float min, float max) {
  ++draws_;
  const double unit = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
  const float v =
      static_cast<float>(static_cast<double>(min) + unit * static_cast<double>(max - min));
  return v < max ? v : min;
}

std::string Random::state() const {
  std::ostringstream out;
  out << engine_;
  return out.str();
}

bool Random::setState(std::string_view text) {
  // The engine's own text: its state words and a position, decimal, separated by spaces.
  constexpr size_t kWords = std::mt19937_64::state_size + 1;
  size_t words = 0;
  bool inWord = false;
  bool nonZero = false;
  for (const char ch : text) {
    if (ch == ' ') {
      inWord = false;
    } else if (ch >= '0' && ch <= '9') {
      if (!inWord) ++words;
      inWord = true;
      // The position (the last word) may be 0; an all-zero state never leaves zero.
      if (ch != '0' && words < kWords) nonZero = true;
    } else {
      return false;
    }
  }
  if (words != kWords || !nonZero) return false;
  std::istringstream in{std::string(text)};
  std::mt19937_64 engine;
  in >> engine;
  if (in.fail()) return false;
  engine_ = engine;
  return true;
}

}  // namespace scene
