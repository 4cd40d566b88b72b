#pragma once

#include "display/Sprite.h"
#include "scene/core/Object.h"

// The spinning wait indicator.
class Loading : public Sprite {
 public:
  scene::Ref<scene::Node> Load_mc;
  int angle = 0;
  int rotate_rate = 12;

  // At world position (x, y).
  void init(float x, float y);
  void DoHandle();
  void Dispose();

  const scene::HandlerTable* handlers() const override;
};

// A plain background display object.
class BackGround : public Sprite {};
