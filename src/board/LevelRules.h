#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/CellData.h"

// What makes a level layout one the game can play. The level checker rejects a file by these
// rules and the level editor shows each broken one on its square: one set of rules for both.
namespace LevelRules {

// The seed the checker fills with unless told another; the editor fills with it too.
inline constexpr uint64_t kDefaultSeed = 1;

struct Problem {
  int square = -1;   // row * 8 + column; -1: the level as a whole
  std::string what;  // "has brick value 3", "has a preset gem on a hole", ...
};

bool validBrick(int b);
bool validGem(int c);

// Every square that breaks a rule (a brick value or a gem code no square can have, a preset
// gem on a hole), in square order, a square's first broken rule only. When no square breaks
// one, whether the random fill can give the board three distinct swaps with this seed. A
// layout of fewer than 64 squares is one problem of the level as a whole.
std::vector<Problem> check(const std::vector<CellData>& squares, uint64_t seed);

// "square 2,5 has gem code 9", or the whole level's problem as it is.
std::string describe(const Problem& p);

}  // namespace LevelRules
