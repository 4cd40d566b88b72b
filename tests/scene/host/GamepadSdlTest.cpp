// A game controller plugged in, pressed and pulled out again, through SDL's own event path: a
// virtual controller stands in for the device, so no hardware or display is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "scene/host/Input.h"
#include "scene/host/InputSdl.h"

namespace {

class VirtualPad : public ::testing::Test {
 protected:
  VirtualPad() {
    // Only the controller subsystem: no window, no sound device.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    pads = std::make_unique<scene::Gamepads>();
  }
  ~VirtualPad() override {
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    pads.reset();
  }

  void attach() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
  }
  // Everything SDL has for us now, as the window hands it on.
  std::vector<scene::InputEvent> pump() {
    std::vector<scene::InputEvent> out;
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      pads->handle(e);
      if (const auto in = scene::translateInput(e)) out.push_back(*in);
    }
    return out;
  }
  static bool has(const std::vector<scene::InputEvent>& list, scene::InputEvent::Kind kind,
                  scene::PadButton b = scene::PadButton::Other) {
    for (const scene::InputEvent& e : list)
      if (e.kind == kind && (b == scene::PadButton::Other || e.button == b)) return true;
    return false;
  }

  std::unique_ptr<scene::Gamepads> pads;
  int index = -1;
};

TEST_F(VirtualPad, PluggedPressedAndPulled) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no controller subsystem";
  attach();
  const auto added = pump();
  ASSERT_TRUE(has(added, scene::InputEvent::Kind::PadAdded));
  EXPECT_EQ(pads->count(), 1u);

  SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joy, nullptr);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1), 0);
  EXPECT_TRUE(has(pump(), scene::InputEvent::Kind::PadButtonDown, scene::PadButton::A));
  ASSERT_EQ(SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0), 0);
  EXPECT_TRUE(has(pump(), scene::InputEvent::Kind::PadButtonUp, scene::PadButton::A));

  ASSERT_EQ(SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 30000), 0);
  bool pushed = false;
  for (const scene::InputEvent& e : pump())
    if (e.kind == scene::InputEvent::Kind::PadAxisMotion && e.axis == scene::PadAxis::LeftX)
      pushed = e.value > 0.9f;
  EXPECT_TRUE(pushed);

  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  index = -1;
  EXPECT_TRUE(has(pump(), scene::InputEvent::Kind::PadRemoved));
  EXPECT_EQ(pads->count(), 0u);

  // And in again.
  attach();
  EXPECT_TRUE(has(pump(), scene::InputEvent::Kind::PadAdded));
  EXPECT_EQ(pads->count(), 1u);
}

}  // namespace
