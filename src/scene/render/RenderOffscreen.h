#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scene/render/Image.h"
#include "scene/render/Renderer.h"

namespace scene {

// Draws with SDL's software renderer into memory: screenshots, tests and the draw benchmark.
// Needs no display.
class OffscreenRenderer final : public Renderer {
 public:
  explicit OffscreenRenderer(ScreenSize size);
  ~OffscreenRenderer() override;

  // False when SDL could not make the surface (logged); drawing then does nothing.
  bool ok() const;
  ScreenSize outputSize() const override { return size_; }

  struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
  };
  // Black for a point outside the picture.
  Rgba pixel(int x, int y) const;
  Image capture() const;
  // Writes the last drawn frame as PNG (atomically); logs and returns false on failure.
  bool savePng(const std::string& path) const;
  // Plain painting: every drawable drawn over black, none left out under an opaque one — the
  // way to check that leaving them out changes no pixel.
  void setPlainPaint(bool on);

 protected:
  bool keepsPixels() const override;
  size_t render(const World& world, const std::vector<DrawItem>& items,
                const std::vector<PixelRect>* damage) override;

 private:
  struct Impl;
  ScreenSize size_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace scene
