#include "scene/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "scene/core/Camera.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"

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

PixelRect PixelRect::united(const PixelRect& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  const int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
  const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect quadBounds(const PixelRect& clip, const PlacedQuad& q) {
  const QuadExtent ext = q.extent();
  const float minX = ext.minX, maxX = ext.maxX, minY = ext.minY, maxY = ext.maxY;
  // Far outside the output (or not a number): nothing of it can show.
  constexpr float kFar = 1e6f;
  if (!(minX < kFar && maxX > -kFar && minY < kFar && maxY > -kFar)) return {};
  // Two pixels of slack: blits land on whole pixels, turned copies show the nearest angle step.
  const int x0 = static_cast<int>(std::floor(minX)) - 2;
  const int y0 = static_cast<int>(std::floor(minY)) - 2;
  const int x1 = static_cast<int>(std::ceil(maxX)) + 2;
  const int y1 = static_cast<int>(std::ceil(maxY)) + 2;
  return PixelRect{x0, y0, x1 - x0, y1 - y0}.intersected(clip);
}

PixelRect blitRect(const PlacedQuad& q) {
  const Vec2 c = q.extent().centre();
  const int w = std::max(1, static_cast<int>(std::lround(q.width)));
  const int h = std::max(1, static_cast<int>(std::lround(q.height)));
  return {static_cast<int>(std::lround(c.x - static_cast<float>(w) * 0.5f)),
          static_cast<int>(std::lround(c.y - static_cast<float>(h) * 0.5f)), w, h};
}

std::vector<PixelRect> mergeDamage(std::vector<PixelRect> rects, size_t most) {
  std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
  // Each one takes in the later ones that overlap it or whose union wastes little, again while
  // it grows; every input stays covered whatever is merged.
  for (size_t i = 0; i < rects.size(); ++i) {
    bool grew = true;
    while (grew) {
      grew = false;
      for (size_t j = i + 1; j < rects.size();) {
        const PixelRect u = rects[i].united(rects[j]);
        if (rects[i].overlaps(rects[j]) ||
            u.area() <= (rects[i].area() + rects[j].area()) * 5 / 4) {
          rects[i] = u;
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          grew = true;
        } else {
          ++j;
        }
      }
    }
  }
  // Too many left: the cheapest merges first until few enough.
  while (rects.size() > std::max<size_t>(most, 1)) {
    size_t bi = 0, bj = 1;
    long long best = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const long long waste =
            rects[i].united(rects[j]).area() - rects[i].area() - rects[j].area();
        if (best < 0 || waste < best) {
          best = waste;
          bi = i;
          bj = j;
        }
      }
    rects[bi] = rects[bi].united(rects[bj]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  return rects;
}

namespace {
// More damage than this share of the screen: the whole frame is painted.
constexpr long long kFullShareNum = 1, kFullShareDen = 2;
constexpr size_t kMostRects = 8;
// More changed places than this (a board falling): most of the screen, without merging them.
constexpr size_t kManyRects = 64;

bool sameQuad(const PlacedQuad& a, const PlacedQuad& b) {
  if (a.axisAligned && b.axisAligned)
    return blitRect(a) == blitRect(b) && a.flipX == b.flipX && a.flipY == b.flipY;
  for (int i = 0; i < 4; ++i)
    if (!(a.corner[i] == b.corner[i])) return false;
  return a.width == b.width && a.height == b.height && a.axisAligned == b.axisAligned &&
         a.flipX == b.flipX && a.flipY == b.flipY;
}
}  // namespace

bool DrawItem::sameLook(const DrawItem& o) const {
  // A blit's bounds follow its unrounded corners and always cover its blit rectangle.
  return node == o.node && (quad.axisAligned || bounds == o.bounds) && sameQuad(quad, o.quad) &&
         texture == o.texture && offset == o.offset && tiling == o.tiling && color == o.color;
}

void Renderer::describe(const World& world, std::vector<DrawItem>& out) {
  const ScreenSize size = outputSize();
  const Viewport vp = letterbox(world.screenSize(), size.width, size.height);
  const PixelRect clip{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.w),
                       static_cast<int>(vp.h)};
  const ViewRect view = cameraView(world);
  // What neither moved nor changed since the last frame is copied from it, found by walking
  // both frames in step: the order mostly stays the same.
  const bool sameView = valid_ && view.left == lookView_.left && view.right == lookView_.right &&
                        view.bottom == lookView_.bottom && view.top == lookView_.top &&
                        vp.x == lookViewport_.x && vp.y == lookViewport_.y &&
                        vp.w == lookViewport_.w && vp.h == lookViewport_.h;
  // Where the walk expects it, else by the index (a node not drawn last frame, or drawn in
  // another order).
  auto lastLook = [&](const Node* node, size_t expected) -> const DrawItem* {
    if (!sameView) return nullptr;
    if (expected < looks_.size() && looks_[expected].node == node) return &looks_[expected];
    const size_t j = lastIndexOf(node);
    return j < looks_.size() ? &looks_[j] : nullptr;
  };
  auto reuse = [&](size_t n, size_t j) {
    if (n == out.size()) out.emplace_back();
    out[n] = looks_[j];
    out[n].reused = true;
    lastAt_.push_back(j);
  };
  scratchListed_.clear();
  lastAt_.clear();
  size_t expected = 0;
  // The items of the frame before last are overwritten in place: their strings keep their
  // memory, so a frame allocates nothing once the scene has settled.
  size_t n = 0;
  for (size_t i = 0; i < list_.size(); ++i) {
    const Node* node = list_[i];
    const uint64_t stamp = node->lookStamp();
    // At the same place in the list as last frame and unchanged: as it was, shown or not.
    if (sameView && i < listed_.size() && listed_[i].node == node && listed_[i].stamp == stamp) {
      const size_t j = listed_[i].item;
      if (j == kNotShown) {
        scratchListed_.push_back({node, stamp, kNotShown});
        continue;
      }
      expected = j + 1;
      reuse(n, j);
      scratchListed_.push_back({node, stamp, n++});
      continue;
    }
    const DrawItem* last = lastLook(node, expected);
    if (last) expected = static_cast<size_t>(last - looks_.data()) + 1;
    if (last && last->stamp == stamp) {
      reuse(n, static_cast<size_t>(last - looks_.data()));
      scratchListed_.push_back({node, stamp, n++});
      continue;
    }
    scratchListed_.push_back({node, stamp, kNotShown});
    const Drawable& d = *node->drawable();
    const Color c = d.drawnColor();
    if (!(c.a > 0)) continue;
    const PlacedQuad quad = placeQuad(*node, view, vp);
    if (quad.width < 0.5f || quad.height < 0.5f) continue;
    const PixelRect bounds = quadBounds(clip, quad);
    if (bounds.empty()) continue;
    if (n == out.size()) out.emplace_back();
    DrawItem& look = out[n];
    look.node = node;
    look.quad = quad;
    look.bounds = bounds;
    look.texture = d.texture();
    look.offset = d.textureOffset();
    look.tiling = d.textureScale();
    look.color = c;
    look.stamp = stamp;
    look.reused = false;
    // Without the same view lastLook looked for nothing.
    lastAt_.push_back(last ? static_cast<size_t>(last - looks_.data())
                           : (sameView ? looks_.size() : lastIndexOf(node)));
    scratchListed_.back().item = n++;
  }
  out.resize(n);
  lookView_ = view;
  lookViewport_ = vp;
}

bool Renderer::findDamage(const std::vector<DrawItem>& now, std::vector<PixelRect>& damage) const {
  damage.clear();
  thread_local std::vector<bool> seen;
  seen.assign(looks_.size(), false);
  size_t lastKept = 0;
  bool anyKept = false;
  for (size_t k = 0; k < now.size(); ++k) {
    const DrawItem& look = now[k];
    const size_t j = lastAt_[k];
    if (j >= looks_.size()) {
      damage.push_back(look.bounds);
      continue;
    }
    seen[j] = true;
    // A reused item is last frame's very item.
    if (look.reused || looks_[j].sameLook(look)) {
      // What did not change must keep its place in the drawing order, or what overlaps it
      // would come out in another order.
      if (anyKept && j < lastKept) return false;
      lastKept = j;
      anyKept = true;
      continue;
    }
    damage.push_back(looks_[j].bounds);
    damage.push_back(look.bounds);
  }
  for (size_t j = 0; j < looks_.size(); ++j)
    if (!seen[j]) damage.push_back(looks_[j].bounds);
  if (damage.size() > kManyRects) return false;
  damage = mergeDamage(std::move(damage), kMostRects);
  long long area = 0;
  for (const PixelRect& r : damage) area += r.area();
  const ScreenSize s = outputSize();
  const long long whole = static_cast<long long>(s.width) * s.height;
  return area * kFullShareDen <= whole * kFullShareNum;
}

bool Renderer::drawIfChanged(const World& world) {
  const ScreenSize size = outputSize();
  if (valid_ && world.revision() == revision_ && size.width == size_.width &&
      size.height == size_.height)
    return false;
  draw(world);
  return true;
}

size_t Renderer::lastIndexOf(const Node* node) const {
  if (!lastByNodeMade_) {
    lastByNode_.clear();
    for (size_t i = 0; i < looks_.size(); ++i) lastByNode_.emplace_back(looks_[i].node, i);
    std::sort(lastByNode_.begin(), lastByNode_.end());
    lastByNodeMade_ = true;
  }
  auto it =
      std::lower_bound(lastByNode_.begin(), lastByNode_.end(), std::make_pair(node, size_t{0}));
  return it != lastByNode_.end() && it->first == node ? it->second : looks_.size();
}

void Renderer::draw(const World& world) {
  world.collectDrawList(list_);
  lastByNodeMade_ = false;
  const ScreenSize size = outputSize();
  describe(world, scratchLooks_);
  const bool partial = allowPartial_ && valid_ && keepsPixels() && size.width == size_.width &&
                       size.height == size_.height && findDamage(scratchLooks_, damage_);
  lastPartial_ = partial;
  if (!partial) {
    damage_.clear();
    quads_ = render(world, scratchLooks_, nullptr);
    ++painted_;
  } else if (!damage_.empty()) {
    quads_ = render(world, scratchLooks_, &damage_);
    ++painted_;
  } else {
    // Nothing visible changed: nothing to paint or present.
    quads_ = 0;
  }
  looks_.swap(scratchLooks_);
  listed_.swap(scratchListed_);
  ++frames_;
  if (partial) ++partial_;
  revision_ = world.revision();
  size_ = outputSize();
  valid_ = true;
}

size_t NullRenderer::render(const World& world, const std::vector<DrawItem>& items,
                            const std::vector<PixelRect>* damage) {
  (void)world;
  (void)damage;
  return items.size();
}

}  // namespace scene
