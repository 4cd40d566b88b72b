#include "scene/Random.h"

namespace scene {

int Random::range(int min, int max) {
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
  const double unit = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
  const float v =
      static_cast<float>(static_cast<double>(min) + unit * static_cast<double>(max - min));
  return v < max ? v : min;
}

}  // namespace scene
