#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/host/Input.h"
#include "scene/render/Renderer.h"

namespace scene {

class World;

// Where the window stands on the desktop and how large it is, in window coordinates, and
// whether it fills its display. Outside fullscreen this is what a player left it at.
struct WindowPlacement {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool fullscreen = false;
};

// A display's usable area (without panels and docks), in desktop coordinates.
struct DisplayArea {
  int x = 0, y = 0;
  int width = 0, height = 0;
};

// The window a game screen opens in on a display of that usable size: the screen at a
// whole-number scale when the display has room for it (with space left for a title bar), else
// shrunk to fit.
ScreenSize fitWindowSize(ScreenSize screen, ScreenSize usable);

// The smallest window kept from an earlier run; anything smaller opens at the fitted size.
inline constexpr int kMinWindowSide = 160;

// A placement kept from an earlier run, if it still makes sense on these displays: at least the
// smallest size, no larger than the display it is on, and with its title bar on one of them
// (displays come and go between runs). Nothing when it does not.
std::optional<WindowPlacement> restorablePlacement(const WindowPlacement& saved,
                                                   const std::vector<DisplayArea>& displays);

struct WindowOptions {
  std::string title = "Orbelle";
  // The game's screen; the window shows it scaled to fit the display, letterboxed on resize.
  ScreenSize screen{480, 800};
  RendererKind renderer = RendererKind::Auto;
  // From an earlier run; used when restorablePlacement accepts it, else the fitted size,
  // centred.
  std::optional<WindowPlacement> placement;
  std::string icon;  // PNG file of the window's icon; empty or unreadable: the desktop's default
  // Shown, like a phone's launch screen, in frames drawn before the game shows anything.
  std::string launchPicture;
  // Shown in the letterbox bars, scaled to cover the window; empty: black bars.
  std::string barsPicture;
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
  // A flag set on SIGTERM or SIGINT by whoever also calls wake(): a wait in pumpEvents that
  // wakes to find it set returns at once. Null: none.
  void setStopFlag(const std::atomic<bool>* flag) { stopFlag_ = flag; }
  // Ends a wait in pumpEvents early; safe from any thread.
  void wake();
  // Events handled so far: a host that cannot sleep in pumpEvents (the browser's) sees by it
  // whether input came in.
  std::uint64_t eventsHandled() const;

  bool software() const;
  ScreenSize outputSize() const override;

  // Keyboard, controller and pointer activity as it arrives, for the host's key mapping. One
  // listener; none by default.
  void setInputListener(std::function<void(const InputEvent&)> listener);

  // Desktop fullscreen: the window covers its display at the display's own mode, which is
  // never switched.
  void setFullscreen(bool on);
  bool fullscreen() const;
  void toggleFullscreen() { setFullscreen(!fullscreen()); }
  // The placement to keep for the next run: the windowed position and size even while in
  // fullscreen.
  WindowPlacement placement() const;

 protected:
  bool keepsPixels() const override;
  size_t render(const World& world, const std::vector<DrawItem>& items,
                const std::vector<PixelRect>* damage) override;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  const std::atomic<bool>* stopFlag_ = nullptr;
  std::unique_ptr<Impl> impl_;
};

// True when the machine shows no sign of a GPU (no DRI render node, or LIBGL_ALWAYS_SOFTWARE).
bool looksGpuLess();

}  // namespace scene
