#pragma once

#include "scene/core/Component.h"

// The explosion of one gem: steps a 2 x 5 sprite sheet by texture offset, at most one frame per
// board tick and at least `speed` seconds apart.
class destrScript : public scene::Component {
 public:
  int col = 0;
  int row = 0;
  int t_row = 2;
  int t_col = 5;
  float speed = 0.02f;
  float nextFire = 0;
  bool end = false;
  int currentFrame = 0;
  int totalFrames = 10;

  // Called by the gem once per board tick.
  void enterFrame();
  void Dispose();
};
