#pragma once

#include <cstdint>

namespace scene {

// The keys the desktop host gives a meaning to; every other key arrives as Other.
enum class Key {
  Other,
  Escape,
  Enter,
  Space,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  PageUp,
  PageDown,
  H,
  F11,
  Z,
  Y,
  Delete
};

// A game controller's buttons in the layout SDL's controller database names (A is the bottom
// face button whatever the pad prints on it).
enum class PadButton {
  Other,
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight
};
enum class PadAxis { Other, LeftX, LeftY };

// Keyboard, game controller and pointer activity as the window receives it, for the host's own
// input mapping. The pointer itself goes to the world; Pointer only says the mouse or a finger
// was used.
struct InputEvent {
  enum class Kind {
    KeyDown,
    KeyUp,
    PadButtonDown,
    PadButtonUp,
    PadAxisMotion,
    PadAdded,
    PadRemoved,
    Pointer
  };
  Kind kind = Kind::Pointer;
  Key key = Key::Other;
  bool repeat = false;  // a key held down, repeated by the system
  bool alt = false;     // either Alt key held
  bool ctrl = false;    // either Control key held
  PadButton button = PadButton::Other;
  PadAxis axis = PadAxis::Other;
  float value = 0;   // axis position, -1 (left / up) to 1 (right / down)
  int32_t pad = -1;  // the controller's instance id
  // Pointer: where in the window (pixels), and whether a button or finger went down.
  float x = 0, y = 0;
  bool press = false;
  bool secondary = false;  // the right mouse button
};

}  // namespace scene
