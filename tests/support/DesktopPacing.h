#pragma once

// A test's world run on the desktop's frame pacing instead of every frame: the game's own frame
// loop polls at each step of the fake clock as a still window would, so the frames nothing is
// due in are skipped and frames of display animation run late, in batches. Whatever a test does
// between steps (taps, an autoplay's presses) reaches the loop as a window's input does.

#include <cstdint>
#include <memory>

#include "app/FrameLoop.h"
#include "scene/host/TestDriver.h"
#include "scene/render/Renderer.h"

class EventLog;

namespace testsupport {

enum class Pacing { EveryFrame, Desktop };

class DesktopPacing {
 public:
  // While it lives, hw.step() goes through the loop. `events` hears every frame that runs.
  explicit DesktopPacing(scene::HeadlessWorld& hw, EventLog* events = nullptr)
      : hw_(hw),
        loop_({.world = hw.world(),
               .renderer = renderer_,
               .clock = hw.clock(),
               .events = events,
               .waiting = FrameLoop::Waiting::Poll,
               .idleWithoutWindow = true}) {
    hw.setFrameRunner([this] { loop_.step(); });
  }
  ~DesktopPacing() { hw_.setFrameRunner(nullptr); }
  DesktopPacing(const DesktopPacing&) = delete;
  DesktopPacing& operator=(const DesktopPacing&) = delete;

  // Null for Pacing::EveryFrame: hw steps every frame as it does by default.
  static std::unique_ptr<DesktopPacing> on(scene::HeadlessWorld& hw, Pacing pacing,
                                           EventLog* events = nullptr) {
    return pacing == Pacing::Desktop ? std::make_unique<DesktopPacing>(hw, events) : nullptr;
  }

 private:
  scene::HeadlessWorld& hw_;
  scene::NullRenderer renderer_;
  FrameLoop loop_;
};

}  // namespace testsupport
