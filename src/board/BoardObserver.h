#pragma once

#include "board/FieldIndex.h"

// Hears what the rules decided, for a host that logs or replays games. The rules never read
// anything back, so a board plays the same with or without one.
class BoardObserver {
 public:
  virtual ~BoardObserver() = default;
  // A swap of two neighbours was tried; an invalid one only animates there and back.
  virtual void swapTried(const FieldIndex& from, const FieldIndex& to, bool valid) = 0;
  // A detonation wave starts over this many squares.
  virtual void waveStarted(int squares) = 0;
  virtual void scoreChanged(int score) = 0;
};
