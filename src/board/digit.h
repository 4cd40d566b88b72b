#pragma once

#include "display/BaseSprite.h"

// The glow over a bomb: fades out and back in, 0.04 of alpha per board tick.
class digit : public BaseSprite {
 public:
  float _a = 1;
  float a_rate = -0.04f;

  // Called by the gem once per board tick.
  void enterFrame();
  void Dispose();
};
