#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Checks level files and plays each with autoplay: a table of how the levels play, and a
// non-zero exit for a file the game cannot use.
class LevelChecker {
 public:
  struct Options {
    std::string dir;  // empty: the built-in levels
    int plays = 20;
    uint64_t seed = 1;
    std::string self;  // this program, run once per play
  };
  struct LevelFacts {
    int bricks = 0;  // brick hits needed
    int holes = 0;
    int presets = 0;  // preset gems
  };

  // Why the game cannot use the level file, or nothing when it can: not 64 well-formed squares,
  // a value no square can have, a preset gem on a hole, or no fill with three distinct swaps.
  static std::optional<std::string> rejectReason(std::string_view text, uint64_t seed,
                                                 LevelFacts* facts = nullptr);
  static int run(const Options& options);

  struct LevelText {
    std::string name;  // the file's name without ".txt"
    std::string text;
  };
  // Every "<name>.txt" of the folder but its level list ("levels.txt"), in the order of the
  // first number in each name; empty with the problem when the folder cannot be read.
  static std::vector<LevelText> folderLevels(const std::string& dir, std::string& problem);
};
