#pragma once

#include <memory>
#include <string>

#include "scene/Renderer.h"

namespace scene {

class World;

struct WindowOptions {
  std::string title = "Orbelle";
  // The game's screen; the window shows it scaled to fit the display, letterboxed on resize.
  ScreenSize screen{480, 800};
  RendererKind renderer = RendererKind::Auto;
};

// The desktop window: an SDL window with its renderer, and its events turned into the world's
// pointer, focus and quit. Drawing happens only in frames where something visible changed.
class Window final : public Renderer {
 public:
  // Null when no window can be made (logged).
  static std::unique_ptr<Window> open(const WindowOptions& options);
  ~Window() override;

  // Hands pending events to the world, then sleeps up to `seconds`, handling events that arrive
  // meanwhile; mouse and touch become one pointer. With `returnOnEvent` the sleep ends with the
  // first event that arrives (an idle wait). Returns false once the window was asked to close
  // (the caller quits the world).
  bool pumpEvents(World& world, double seconds = 0, bool returnOnEvent = false);
  // Ends a wait in pumpEvents early; safe from any thread.
  void wake();

  bool software() const;
  ScreenSize outputSize() const override;

 protected:
  bool keepsPixels() const override;
  size_t render(const World& world, const std::vector<DrawItem>& items,
                const std::vector<PixelRect>* damage) override;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True when the machine shows no sign of a GPU (no DRI render node, or LIBGL_ALWAYS_SOFTWARE).
bool looksGpuLess();

}  // namespace scene
