// The keyboard's and the controllers' meaning, without a device: input events in, actions out.
#include <gtest/gtest.h>

#include <vector>

#include "app/GamepadInput.h"
#include "app/KeyboardInput.h"

namespace {

using scene::InputEvent;
using scene::Key;
using scene::PadButton;

// Builds input events by hand and compares the navigation actions that come back. Keys go through
// a plain function, one event at a time, while a GamepadInput remembers buttons, stick and
// connected pads between calls, so the order of events matters there. Its clock is the time passed
// to each call, which lets the tests cover seconds without waiting. handle answers a new push, and
// update gives the repeats of one still held.
InputEvent keyDown(Key k, bool repeat = false, bool alt = false) {
  InputEvent e;
  e.kind = InputEvent::Kind::KeyDown;
  e.key = k;
  e.repeat = repeat;
  e.alt = alt;
  return e;
}

struct KeyCase {
  Key key;
  bool repeat;
  bool alt;
  NavAction expected;
};

TEST(KeyboardInput, KeysAndTheirActions) {
  const KeyCase cases[] = {
      {Key::Up, false, false, NavAction::Up},
      {Key::Down, false, false, NavAction::Down},
      {Key::Left, false, false, NavAction::Left},
      {Key::Right, false, false, NavAction::Right},
      {Key::Right, true, false, NavAction::Right},  // held arrows repeat
      {Key::Enter, false, false, NavAction::Activate},
      {Key::Enter, true, false, NavAction::None},  // a held Enter acts once
      {Key::Space, false, false, NavAction::Activate},
      {Key::Enter, false, true, NavAction::ToggleFullscreen},
      {Key::F11, false, false, NavAction::ToggleFullscreen},
      {Key::F11, true, false, NavAction::None},
      {Key::Escape, false, false, NavAction::Back},
      {Key::Backspace, false, false, NavAction::Back},
      {Key::H, false, false, NavAction::Hint},
      {Key::PageUp, false, false, NavAction::PrevPage},
      {Key::PageDown, false, false, NavAction::NextPage},
      {Key::Other, false, false, NavAction::None},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(keyboardAction(keyDown(c.key, c.repeat, c.alt)), c.expected)
        << navActionName(c.expected) << " repeat " << c.repeat << " alt " << c.alt;
  // Letting go of Enter must mean nothing, or one stroke would act twice.
  InputEvent up = keyDown(Key::Enter);
  up.kind = InputEvent::Kind::KeyUp;
  EXPECT_EQ(keyboardAction(up), NavAction::None);
}

InputEvent button(PadButton b, bool down, int pad = 0) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::PadButtonDown : InputEvent::Kind::PadButtonUp;
  e.button = b;
  e.pad = pad;
  return e;
}

// Positive values point right on the X axis, negative ones up on the Y axis.
InputEvent axis(scene::PadAxis a, float v, int pad = 0) {
  InputEvent e;
  e.kind = InputEvent::Kind::PadAxisMotion;
  e.axis = a;
  e.value = v;
  e.pad = pad;
  return e;
}

TEST(GamepadInput, ButtonsAndTheirActions) {
  const std::pair<PadButton, NavAction> cases[] = {
      {PadButton::A, NavAction::Activate},
      {PadButton::B, NavAction::Back},
      {PadButton::Back, NavAction::Back},
      {PadButton::Start, NavAction::Pause},
      {PadButton::Y, NavAction::Hint},
      {PadButton::LeftShoulder, NavAction::PrevPage},
      {PadButton::RightShoulder, NavAction::NextPage},
      {PadButton::DpadUp, NavAction::Up},
      {PadButton::DpadDown, NavAction::Down},
      {PadButton::DpadLeft, NavAction::Left},
      {PadButton::DpadRight, NavAction::Right},
      {PadButton::X, NavAction::Clear},
  };
  for (const auto& [b, expected] : cases) {
    GamepadInput pads;
    EXPECT_EQ(pads.handle(button(b, true), 0), std::vector<NavAction>{expected})
        << navActionName(expected);
    EXPECT_TRUE(pads.handle(button(b, false), 0.1).empty());
    EXPECT_FALSE(pads.holding());
  }
  GamepadInput pads;
  EXPECT_TRUE(pads.handle(button(PadButton::Other, true), 0).empty());
}

TEST(GamepadInput, TheStickHasADeadZoneAndLetsGoNearTheMiddle) {
  struct Step {
    scene::PadAxis axis;
    float value;
    // What this one call returns; empty when the direction pushed has not changed to a new one.
    std::vector<NavAction> expected;
  };
  using scene::PadAxis;
  const Step steps[] = {
      {PadAxis::LeftX, 0.3f, {}},                   // inside the dead zone
      {PadAxis::LeftX, 0.7f, {NavAction::Right}},   // pushed
      {PadAxis::LeftX, 0.9f, {}},                   // further: still the one push
      {PadAxis::LeftX, 0.4f, {}},                   // eased, not let go
      {PadAxis::LeftX, 0.1f, {}},                   // let go
      {PadAxis::LeftY, -0.8f, {NavAction::Up}},     // up is negative
      {PadAxis::LeftX, -0.95f, {NavAction::Left}},  // the larger axis wins
      {PadAxis::LeftX, 0.0f, {NavAction::Up}},      // back to the other axis, still pushed
      {PadAxis::LeftY, 0.0f, {}},
      {PadAxis::Other, 1.0f, {}},  // the right stick and triggers mean nothing
  };
  // One object takes all the steps, as each builds on the last. With Y at -0.8, X at -0.95 turns
  // the push to Left; when X returns to 0 the remembered Y gives Up, without a new Y event.
  GamepadInput pads;
  double t = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(pads.handle(axis(s.axis, s.value), t), s.expected) << "value " << s.value;
    t += 0.05;
  }
  EXPECT_FALSE(pads.holding());
}

TEST(GamepadInput, AHeldDirectionRepeats) {
  // With these numbers a press at 1.0 first repeats at 1.4 and then about every 0.1. The times
  // asked for lie clear of those moments, so rounding cannot decide the result.
  GamepadInput::Tuning tuning;
  tuning.firstRepeat = 0.4;
  tuning.repeatEvery = 0.1;
  GamepadInput pads(tuning);
  EXPECT_EQ(pads.handle(button(PadButton::DpadDown, true), 1.0),
            std::vector<NavAction>{NavAction::Down});
  EXPECT_TRUE(pads.holding());
  EXPECT_TRUE(pads.update(1.3).empty());
  EXPECT_EQ(pads.update(1.41), std::vector<NavAction>{NavAction::Down});
  EXPECT_TRUE(pads.update(1.45).empty());
  EXPECT_EQ(pads.update(1.52), std::vector<NavAction>{NavAction::Down});
  // A long stall gives one repeat, not a burst.
  EXPECT_EQ(pads.update(5.0), std::vector<NavAction>{NavAction::Down});
  // After the stall the wait counts from 5.0, so 5.05 is too early; the repeats missed in between
  // are not made up.
  EXPECT_TRUE(pads.update(5.05).empty());
  pads.handle(button(PadButton::DpadDown, false), 5.06);
  EXPECT_FALSE(pads.holding());
  // The release drops the pending repeat, however late the next update comes.
  EXPECT_TRUE(pads.update(9.0).empty());
}

TEST(GamepadInput, AnUnpluggedControllerLetsGo) {
  GamepadInput pads;
  InputEvent added;
  added.kind = InputEvent::Kind::PadAdded;
  // The ids 4 and 7 show that a pad's id is not its place in a list: two pads are counted.
  added.pad = 4;
  pads.handle(added, 0);
  added.pad = 7;
  pads.handle(added, 0);
  EXPECT_EQ(pads.padCount(), 2u);
  pads.handle(axis(scene::PadAxis::LeftX, 1.0f, 4), 0);
  ASSERT_TRUE(pads.holding());
  // The other controller going away changes nothing.
  InputEvent removed;
  removed.kind = InputEvent::Kind::PadRemoved;
  removed.pad = 7;
  pads.handle(removed, 0.1);
  EXPECT_TRUE(pads.holding());
  removed.pad = 4;
  pads.handle(removed, 0.2);
  // No event brought the stick back to the middle, so the removal itself must end the push;
  // otherwise the direction would repeat for ever.
  EXPECT_FALSE(pads.holding());
  EXPECT_EQ(pads.padCount(), 0u);
  EXPECT_TRUE(pads.update(3.0).empty());
  // Plugged in again, it starts from the middle.
  added.pad = 4;
  pads.handle(added, 3.0);
  // Had the old 1.0 been kept for pad 4, this would count as the same push and give nothing.
  EXPECT_EQ(pads.handle(axis(scene::PadAxis::LeftX, 1.0f, 4), 3.1),
            std::vector<NavAction>{NavAction::Right});
}

}  // namespace
