#pragma once

#include "display/BaseSprite.h"
#include "scene/core/Events.h"

// A display object that is also an event dispatcher.
class Sprite : public BaseSprite, public scene::EventDispatcher {
 public:
  Sprite() { keepZ_ = true; }

  // `X` and `Y`: reading gives the stored design position; writing only stores it.
  float X() const { return _x; }
  void storeX(float v) { _x = v; }
  float Y() const { return _y; }
  void storeY(float v) { _y = v; }

  // Reads the world position back into the design fields after something else moved it.
  void ReSetPostion();
};
