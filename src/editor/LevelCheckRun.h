#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// How a level plays, over plays of autoplay: the figures the level checker prints.
struct LevelStats {
  int plays = 0;  // plays that ended and reported
  int completed = 0;
  double meanSwaps = 0;
  int p90Swaps = 0;
  double meanScore = 0;
  double completion() const { return plays ? static_cast<double>(completed) / plays : 0; }
};

// A check running beside the game: autoplay plays the level N times, then each built-in level
// a few times for the ramp it is seen against. Read from the frame thread; never blocks it.
class LevelCheckRun {
 public:
  virtual ~LevelCheckRun() = default;
  virtual int playsDone() const = 0;
  virtual int playsTotal() const = 0;
  virtual bool finished() const = 0;
  // Stops after the plays under way; finished() comes true soon after.
  virtual void cancel() = 0;
  // Once finished: the level's figures, and the built-in levels' in level order.
  virtual LevelStats level() const = 0;
  virtual std::vector<LevelStats> ramp() const = 0;
};

// Starts a check of a level file's text with that many plays; the desktop host provides it.
using LevelCheckStarter =
    std::function<std::unique_ptr<LevelCheckRun>(const std::string& levelText, int plays)>;
