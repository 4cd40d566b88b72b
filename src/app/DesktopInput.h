#pragma once

#include <functional>
#include <optional>

#include "app/GamepadInput.h"
#include "app/InputNavigator.h"
#include "scene/core/Math.h"
#include "scene/host/Input.h"

namespace scene {
class World;
}

// The keyboard and the game controllers of the desktop host: their events, as the window
// receives them, become the navigator's actions (and the fullscreen switch); the mouse hides
// the cursor again.
class DesktopInput {
 public:
  DesktopInput(scene::World& world, std::function<void()> toggleFullscreen);

  // Every input event of the window.
  void handle(const scene::InputEvent& e);
  // Before each frame: the repeats of a held controller direction.
  void beforeFrame();
  // After each frame, before drawing: the cursor follows its target.
  void afterFrame() { navigator_.afterFrame(); }
  // A controller direction is held: frames must keep coming for its repeats.
  bool wantsFrames() const { return pads_.holding(); }

  InputNavigator& navigator() { return navigator_; }
  const GamepadInput& gamepads() const { return pads_; }

 private:
  void act(NavAction a);

  scene::World& world_;
  std::function<void()> toggleFullscreen_;
  InputNavigator navigator_;
  GamepadInput pads_;
  std::optional<scene::Vec2> mouse_;
};
