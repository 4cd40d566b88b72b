#pragma once

#include "scene/core/Component.h"
#include "scene/core/Math.h"

namespace scene {

// Orthographic camera on its node: it shows half-height × 2 engine units vertically and
// aspect × that horizontally, centred on the node's world position, stretched over the screen.
class Camera final : public Component {
 public:
  float orthographicSize() const { return halfHeight_; }
  void setOrthographicSize(float halfHeight);
  float aspect() const { return aspect_; }
  void setAspect(float aspect);

  // Screen pixels (origin top-left, y down) to world units and back.
  Vec3 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec3 world) const;

 private:
  float halfHeight_ = 4.0f;
  float aspect_ = 0.6f;
};

}  // namespace scene
