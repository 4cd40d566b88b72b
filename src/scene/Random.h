#pragma once

#include <cstdint>
#include <random>

namespace scene {

// The engine's one random source; a fixed seed reproduces a whole game.
class Random {
 public:
  explicit Random(uint64_t seed = 5489u) : engine_(seed) {}
  void seed(uint64_t s) { engine_.seed(s); }
  // Uniform integer in [min, max); min when the range is empty.
  int range(int min, int max);
  // Uniform float in [min, max).
  float range(float min, float max);
  // Uniform float in [0, 1).
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace scene
