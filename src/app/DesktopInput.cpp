#include "app/DesktopInput.h"

#include <cmath>

#include "app/KeyboardInput.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

namespace {
// A mouse that moved less than this (window pixels) was only nudged, or the window moved
// under it: the key cursor stays.
constexpr float kMouseSlack = 3;
}  // namespace

DesktopInput::DesktopInput(scene::World& world, std::function<void()> toggleFullscreen)
    : world_(world), toggleFullscreen_(std::move(toggleFullscreen)), navigator_(world) {}

void DesktopInput::act(NavAction a) {
  if (a == NavAction::None) return;
  scene::Log::debug("keys: ", navActionName(a));
  if (a == NavAction::ToggleFullscreen) {
    // Handled here, so the navigator does not receive this action.
    if (toggleFullscreen_) toggleFullscreen_();
    return;
  }
  navigator_.apply(a);
}

void DesktopInput::handle(const scene::InputEvent& e) {
  using Kind = scene::InputEvent::Kind;
  switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      act(keyboardAction(e));
      return;
    case Kind::Pointer: {
      const scene::Vec2 at{e.x, e.y};
      const bool moved = mouse_ && (std::fabs(at.x - mouse_->x) > kMouseSlack ||
                                    std::fabs(at.y - mouse_->y) > kMouseSlack);
      if (e.press || moved) navigator_.pointerUsed();
      if (e.press && e.secondary) navigator_.secondaryPress();
      if (e.press || moved || !mouse_) mouse_ = at;
      return;
    }
    default:
      for (NavAction a : pads_.handle(e, world_.time())) act(a);
      return;
  }
}

void DesktopInput::beforeFrame() {
  for (NavAction a : pads_.update(world_.time())) act(a);
}
