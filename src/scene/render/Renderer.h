#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/core/Math.h"
#include "scene/core/World.h"

namespace scene {

class Node;

// Which SDL renderer a window uses. Auto takes the software one on a machine without a GPU,
// where the "accelerated" one would be Mesa's llvmpipe and cost far more.
enum class RendererKind { Auto, Software, Accelerated };

// Where the game's screen lands in the output, in output pixels: the largest rectangle of the
// screen's shape, centred (letterboxing).
struct Viewport {
  float x = 0, y = 0, w = 0, h = 0;
};
Viewport letterbox(ScreenSize screen, int outputWidth, int outputHeight);
// Output pixels to the game's screen pixels through the viewport.
Vec2 outputToScreen(Vec2 output, const Viewport& viewport, ScreenSize screen);

// The world rectangle the main camera shows (no camera: 8 units high at the screen's shape,
// centred on the origin, the same view picking assumes).
struct ViewRect {
  float left = 0, right = 0, bottom = 0, top = 0;
};
ViewRect cameraView(const World& world);

// One drawable placed on the output. Corners go bottom-left, bottom-right, top-right, top-left
// of the quad in its own axes, in output pixels (y down), so a negative scale mirrors them.
// The upright box around a quad's corners, in output pixels.
struct QuadExtent {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  Vec2 centre() const { return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f}; }
};

struct PlacedQuad {
  Vec2 corner[4];
  float width = 0, height = 0;  // on-screen size in pixels along the quad's own axes
  bool axisAligned = true;      // no rotation left after mapping: a plain blit will do
  bool flipX = false, flipY = false;

  QuadExtent extent() const {
    QuadExtent e{corner[0].x, corner[0].x, corner[0].y, corner[0].y};
    for (const Vec2& p : corner) {
      e.minX = std::min(e.minX, p.x);
      e.maxX = std::max(e.maxX, p.x);
      e.minY = std::min(e.minY, p.y);
      e.maxY = std::max(e.maxY, p.y);
    }
    return e;
  }
};
PlacedQuad placeQuad(const Node& node, const ViewRect& view, const Viewport& viewport);

// A rectangle of output pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }
  bool overlaps(const PixelRect& o) const {
    return !empty() && !o.empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  PixelRect united(const PixelRect& o) const;
  PixelRect intersected(const PixelRect& o) const;
  bool operator==(const PixelRect&) const = default;
};
// The pixels a placed quad may touch: its corners' bounds, widened for rounding.
PixelRect quadBounds(const PixelRect& clip, const PlacedQuad& quad);
// Where an axis-aligned quad is blitted: its size, then its corner about its centre, rounded to
// whole pixels. Two quads with the same blit rectangle (and flips) paint the same pixels.
PixelRect blitRect(const PlacedQuad& quad);
// Few rectangles covering every given one: overlapping or close rectangles are merged.
std::vector<PixelRect> mergeDamage(std::vector<PixelRect> rects, size_t most);

// One drawable as a frame shows it: where it lands, what it shows and in which colour. Only
// drawables that show at all (not transparent, not culled) are described.
struct DrawItem {
  const Node* node = nullptr;
  PlacedQuad quad;
  PixelRect bounds;
  std::string texture;
  Vec2 offset, tiling;
  Color color;
  // The node's lookStamp() it was worked out at; reused: copied from the frame before, as
  // neither the node nor the view had changed since.
  uint64_t stamp = 0;
  bool reused = false;
  // Same node, same pixels: an axis-aligned quad that moved or grew by less than a pixel is
  // blitted where it was, so it need not be drawn again.
  bool sameLook(const DrawItem& o) const;
};

// Draws a world. drawIfChanged skips a frame in which the world's visible-change counter and
// the output size stayed as they were when it last drew, so a still screen costs nothing.
// An output that keeps its pixels between frames (the software window, offscreen) repaints only
// the damage: where a drawable appeared, went, or changed its placement, picture or colour,
// before and after; the whole frame when most of it changed.
class Renderer {
 public:
  virtual ~Renderer() = default;

  // Returns whether it drew (and presented).
  bool drawIfChanged(const World& world);
  // Draws and presents whatever changed.
  void draw(const World& world);
  // The next drawIfChanged draws even if nothing changed (the window was uncovered).
  void invalidate() { valid_ = false; }

  virtual ScreenSize outputSize() const = 0;
  uint64_t framesDrawn() const { return frames_; }
  // Of those, frames in which only damaged rectangles were repainted (none at all when nothing
  // visible changed).
  uint64_t partialFrames() const { return partial_; }
  // Frames in which anything was painted and presented, whole or in part.
  uint64_t paintedFrames() const { return painted_; }
  // Quads handed to the backend in the last drawn frame (culled and invisible ones excluded).
  size_t lastQuadCount() const { return quads_; }
  // The rectangles repainted in the last drawn frame; empty after a whole frame (see
  // lastWasPartial) or when nothing visible changed.
  const std::vector<PixelRect>& lastDamage() const { return damage_; }
  bool lastWasPartial() const { return lastPartial_; }
  // Off: every drawn frame is painted whole (for comparison).
  void setPartialRedraw(bool on) { allowPartial_ = on; }

 protected:
  // Whether what was painted stays in the output until painted over, so that repainting only
  // the damage is correct.
  virtual bool keepsPixels() const { return false; }
  // Draws the items (in draw order) and presents; returns how many quads it drew. With damage,
  // repaints only those rectangles (and presents only them), drawing what overlaps them.
  virtual size_t render(const World& world, const std::vector<DrawItem>& items,
                        const std::vector<PixelRect>* damage) = 0;

 private:
  void describe(const World& world, std::vector<DrawItem>& out);
  // False when the frame must be painted whole.
  bool findDamage(const std::vector<DrawItem>& now, std::vector<PixelRect>& damage) const;
  // The node's item in looks_, or looks_.size() when it was not drawn there.
  size_t lastIndexOf(const Node* node) const;

  std::vector<Node*> list_;
  // looks_ by node, sorted, for lookups; made when first needed in a frame.
  mutable std::vector<std::pair<const Node*, size_t>> lastByNode_;
  mutable bool lastByNodeMade_ = false;
  // What describe found for each entry of the draw list, in list order: the node's look stamp
  // and its item, or kNotShown when it showed nothing (transparent, culled). Kept for the next
  // frame, so a node that did not change is neither worked out again nor searched for.
  static constexpr size_t kNotShown = static_cast<size_t>(-1);
  struct Listed {
    const Node* node = nullptr;
    uint64_t stamp = 0;
    size_t item = kNotShown;
  };
  std::vector<Listed> listed_, scratchListed_;
  // For each item of this frame, its index in looks_ (looks_.size(): not drawn there).
  std::vector<size_t> lastAt_;
  // The view and viewport looks_ were worked out in.
  mutable ViewRect lookView_;
  mutable Viewport lookViewport_;
  // This frame's items and the last drawn frame's.
  std::vector<DrawItem> looks_, scratchLooks_;
  std::vector<PixelRect> damage_;
  uint64_t frames_ = 0;
  uint64_t partial_ = 0;
  uint64_t painted_ = 0;
  bool lastPartial_ = false;
  bool allowPartial_ = true;
  size_t quads_ = 0;
  uint64_t revision_ = 0;
  ScreenSize size_{0, 0};
  bool valid_ = false;
};

// For tests and --headless: draws nothing, counts frames and visible quads.
class NullRenderer final : public Renderer {
 public:
  explicit NullRenderer(ScreenSize size = {480, 800}) : size_(size) {}
  ScreenSize outputSize() const override { return size_; }
  void setOutputSize(ScreenSize s) { size_ = s; }

 protected:
  size_t render(const World& world, const std::vector<DrawItem>& items,
                const std::vector<PixelRect>* damage) override;

 private:
  ScreenSize size_;
};

}  // namespace scene
