#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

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

  // The whole state as text, to carry a game's chance over to a later run.
  std::string state() const;
  // Takes a state made by state(); anything else is refused (false) and changes nothing.
  bool setState(std::string_view text);
  // Skips this many draws of the underlying engine (each draw above takes one, or more for an
  // integer range when a draw is thrown back).
  void discard(uint64_t draws) { engine_.discard(draws); }
  // Values taken so far by range() and value() (not by discard or a new state): a cheap sign
  // that something drew.
  uint64_t draws() const { return draws_; }

 private:
  std::mt19937_64 engine_;
  uint64_t draws_ = 0;
};

}  // namespace scene
