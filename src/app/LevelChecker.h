#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/LevelCheckRun.h"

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

  // One play of level `level` by this program's autoplay, headless and offline, from the data
  // folder given (the levels after the built-in ones come from its cache).
  struct Play {
    bool ok = false;  // the run ended and printed its line
    bool completed = false;
    int swaps = 0;
    int score = 0;
    bool broken = false;
  };
  static Play playOnce(const std::string& self, const std::string& dataDir, int level,
                       uint64_t seed);
  // The figures of a set of plays: completion, mean and 90th-percentile swaps, mean score.
  static LevelStats stats(const std::vector<Play>& plays);
  // A data folder whose cache lists these levels after the built-in ones; "" when it cannot
  // be made.
  static std::string makePlayFolder(const std::string& tag, const std::vector<LevelText>& levels);
};
