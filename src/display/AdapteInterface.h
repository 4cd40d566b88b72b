#pragma once

#include "display/Sprite.h"

namespace scene {
class Node;
}

// Base of pages and windows: each fits its bottom-anchored elements to the visible area.
class AdapteInterface : public Sprite {
 public:
  virtual void Adaptation() {}
  // byNum in engine units.
  static void MoveBy(scene::Node& obj, float byNum);
  static void MoveLocalBy(scene::Node& obj, float byNum);
  void Dispose() { Sprite::Dispose(); }
};
