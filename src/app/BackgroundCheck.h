#pragma once

#include <memory>
#include <string>

#include "editor/LevelCheckRun.h"

// The editor's check on threads beside the game: each play is this program's autoplay in a
// process of its own, as the level checker plays, so the game's frames never wait for one.
// The level is played first, then each built-in level a few times for the ramp.
class BackgroundCheck {
 public:
  static constexpr int kRampPlays = 3;
  static constexpr int kWorkers = 3;
  // The starter the editor page calls; `self` is this program.
  static LevelCheckStarter starter(std::string self);
};
