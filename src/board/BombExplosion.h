#pragma once

#include "scene/core/Component.h"

// The blast where a bomb goes off: a 4 × 4 sheet shown cell by cell after each frame's updates,
// at least `speed` seconds a cell, then the object destroys itself.
class BombExplosion : public scene::Component {
 public:
  static constexpr int kSide = 4;

  int x = 0;  // sheet column
  int y = 0;  // sheet row, counted from the bottom of the texture
  float speed = 0.03f;
  float nextFire = 0;
  bool end = false;

  void lateUpdate() override;
  double nextWake() const override { return end ? kNever : floatDue(nextFire, 0); }
};
