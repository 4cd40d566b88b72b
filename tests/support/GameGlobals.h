#pragma once

namespace testsupport {

// Puts every game-wide static (settings, progress, counters, pools, screen fit, data folder,
// downloaded pictures) back to its start value, as in a fresh run.
void resetGameGlobals();

// Resets when made and again when gone. Put it before a world, so the second reset comes after
// everything the world's teardown wrote.
class GlobalsReset {
 public:
  GlobalsReset() { resetGameGlobals(); }
  ~GlobalsReset() { resetGameGlobals(); }
  GlobalsReset(const GlobalsReset&) = delete;
  GlobalsReset& operator=(const GlobalsReset&) = delete;
};

}  // namespace testsupport
