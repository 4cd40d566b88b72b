#include "scene/core/Camera.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"

namespace scene {

void Camera::setOrthographicSize(float halfHeight) {
  if (halfHeight == halfHeight_) return;
  halfHeight_ = halfHeight;
  node().touch();
}

void Camera::setAspect(float aspect) {
  if (aspect == aspect_) return;
  aspect_ = aspect;
  node().touch();
}

Vec3 Camera::screenToWorld(Vec2 s) const {
  const ScreenSize screen = world().screenSize();
  const Vec3 c = node().position();
  const float nx = s.x / static_cast<float>(screen.width);
  const float ny = s.y / static_cast<float>(screen.height);
  return {c.x + (nx * 2 - 1) * halfHeight_ * aspect_, c.y + (1 - ny * 2) * halfHeight_, c.z};
}

Vec2 Camera::worldToScreen(Vec3 w) const {
  const ScreenSize screen = world().screenSize();
  const Vec3 c = node().position();
  const float nx = ((w.x - c.x) / (halfHeight_ * aspect_) + 1) * 0.5f;
  const float ny = (1 - (w.y - c.y) / halfHeight_) * 0.5f;
  return {nx * static_cast<float>(screen.width), ny * static_cast<float>(screen.height)};
}

}  // namespace scene
