#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/Math.h"
#include "scene/World.h"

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
struct PlacedQuad {
  Vec2 corner[4];
  float width = 0, height = 0;  // on-screen size in pixels along the quad's own axes
  bool axisAligned = true;      // no rotation left after mapping: a plain blit will do
  bool flipX = false, flipY = false;
};
PlacedQuad placeQuad(const Node& node, const ViewRect& view, const Viewport& viewport);

// Draws a world. drawIfChanged skips a frame in which the world's visible-change counter and
// the output size stayed as they were when it last drew, so a still screen costs nothing.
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
  // Quads handed to the backend in the last drawn frame (culled and invisible ones excluded).
  size_t lastQuadCount() const { return quads_; }

 protected:
  // Draws the list (already in draw order) and presents; returns how many quads it drew.
  virtual size_t render(const World& world, const std::vector<Node*>& list) = 0;

 private:
  std::vector<Node*> list_;
  uint64_t frames_ = 0;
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
  size_t render(const World& world, const std::vector<Node*>& list) override;

 private:
  ScreenSize size_;
};

}  // namespace scene
