#include "scene/Renderer.h"

#include <algorithm>
#include <cmath>

#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Node.h"

namespace scene {

Viewport letterbox(ScreenSize screen, int outputWidth, int outputHeight) {
  const float ow = static_cast<float>(std::max(outputWidth, 1));
  const float oh = static_cast<float>(std::max(outputHeight, 1));
  const float sw = static_cast<float>(std::max(screen.width, 1));
  const float sh = static_cast<float>(std::max(screen.height, 1));
  const float scale = std::min(ow / sw, oh / sh);
  // Whole pixels, so bars and picture edges stay crisp.
  const float w = std::round(sw * scale), h = std::round(sh * scale);
  return {std::floor((ow - w) * 0.5f), std::floor((oh - h) * 0.5f), w, h};
}

Vec2 outputToScreen(Vec2 output, const Viewport& vp, ScreenSize screen) {
  if (vp.w <= 0 || vp.h <= 0) return output;
  return {(output.x - vp.x) * static_cast<float>(screen.width) / vp.w,
          (output.y - vp.y) * static_cast<float>(screen.height) / vp.h};
}

ViewRect cameraView(const World& world) {
  if (const Camera* cam = world.mainCamera()) {
    const Vec3 c = cam->node().position();
    const float hh = cam->orthographicSize(), hw = hh * cam->aspect();
    return {c.x - hw, c.x + hw, c.y - hh, c.y + hh};
  }
  const ScreenSize s = world.screenSize();
  const float aspect =
      static_cast<float>(std::max(s.width, 1)) / static_cast<float>(std::max(s.height, 1));
  return {-4 * aspect, 4 * aspect, -4, 4};
}

PlacedQuad placeQuad(const Node& node, const ViewRect& view, const Viewport& vp) {
  PlacedQuad q;
  const Drawable* d = node.drawable();
  if (!d) return q;
  const Vec3 pos = node.position();
  const Vec3 scale = node.lossyScale();
  const float hw = d->size().x * scale.x * 0.5f, hh = d->size().y * scale.y * 0.5f;
  const float rad = degToRad(node.rotation());
  const float c = std::cos(rad), s = std::sin(rad);
  const float spanX = view.right - view.left, spanY = view.top - view.bottom;
  const float kx = spanX != 0 ? vp.w / spanX : 0, ky = spanY != 0 ? vp.h / spanY : 0;
  const Vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (int i = 0; i < 4; ++i) {
    // Counter-clockwise about the view axis, then world (y up) to output pixels (y down).
    const float wx = pos.x + local[i].x * c - local[i].y * s;
    const float wy = pos.y + local[i].x * s + local[i].y * c;
    q.corner[i] = {vp.x + (wx - view.left) * kx, vp.y + (view.top - wy) * ky};
  }
  const Vec2 along = q.corner[1] - q.corner[0], up = q.corner[3] - q.corner[0];
  q.width = std::hypot(along.x, along.y);
  q.height = std::hypot(up.x, up.y);
  constexpr float kEps = 0.01f;
  q.axisAligned = std::fabs(along.y) < kEps && std::fabs(up.x) < kEps;
  q.flipX = along.x < 0;
  q.flipY = up.y > 0;  // the quad's top lies below its bottom on screen
  return q;
}

bool Renderer::drawIfChanged(const World& world) {
  const ScreenSize size = outputSize();
  if (valid_ && world.revision() == revision_ && size.width == size_.width &&
      size.height == size_.height)
    return false;
  draw(world);
  return true;
}

void Renderer::draw(const World& world) {
  world.collectDrawList(list_);
  quads_ = render(world, list_);
  ++frames_;
  revision_ = world.revision();
  size_ = outputSize();
  valid_ = true;
}

size_t NullRenderer::render(const World& world, const std::vector<Node*>& list) {
  (void)world;
  size_t n = 0;
  for (const Node* node : list)
    if (node->drawable()->drawnColor().a > 0) ++n;
  return n;
}

}  // namespace scene
