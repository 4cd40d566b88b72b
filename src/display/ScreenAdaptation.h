#pragma once

#include "display/AdapteInterface.h"

// Fits the design screen to the device's screen once at start-up. Sits on the camera's node.
class ScreenAdaptation : public AdapteInterface {
 public:
  static inline float width = 480;
  static inline float height = 800;
  static inline float clip_height = 0;
  static inline float maxRatio = 0.68f;

  // The design screen again, with no clip.
  static void ResetForTests() {
    width = 480;
    height = 800;
    clip_height = 0;
    maxRatio = 0.68f;
  }

  void init() { Adaptation(); }
  void Adaptation() override;
};
