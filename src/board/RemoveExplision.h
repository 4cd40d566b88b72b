#pragma once

#include "scene/core/Component.h"

// Put on a scene effect that should go by itself: its object is destroyed 1.5 s after start.
class RemoveExplision : public scene::Component {
 public:
  static constexpr float kLifetime = 1.5f;
  void start() override;
};
