#include "app/GamepadInput.h"

#include <cmath>

namespace {

NavAction buttonAction(scene::PadButton b) {
  using scene::PadButton;
  switch (b) {
    case PadButton::A:
      return NavAction::Activate;
    case PadButton::B:
    case PadButton::Back:
      return NavAction::Back;
    case PadButton::Start:
      return NavAction::Pause;
    case PadButton::Y:
      return NavAction::Hint;
    case PadButton::LeftShoulder:
      return NavAction::PrevPage;
    case PadButton::RightShoulder:
      return NavAction::NextPage;
    case PadButton::DpadUp:
      return NavAction::Up;
    case PadButton::DpadDown:
      return NavAction::Down;
    case PadButton::DpadLeft:
      return NavAction::Left;
    case PadButton::DpadRight:
      return NavAction::Right;
    case PadButton::X:
      return NavAction::Clear;
    case PadButton::Other:
      break;
  }
  return NavAction::None;
}

bool isDirection(NavAction a) {
  return a == NavAction::Up || a == NavAction::Down || a == NavAction::Left ||
         a == NavAction::Right;
}

}  // namespace

// Must run while p.stick still holds the previous answer, since that picks the threshold: with the
// default tuning, x = 0.4 gives None from rest but keeps an already pushed stick pushed.
NavAction GamepadInput::stickDirection(const Pad& p) const {
  const float ax = std::fabs(p.x), ay = std::fabs(p.y);
  // Pushed already: it stays pushed until it comes back near the middle.
  const float need = p.stick == NavAction::None ? tuning_.deadZone : tuning_.releaseZone;
  if (std::max(ax, ay) < need) return NavAction::None;
  // An exact diagonal counts as horizontal; negative y is up.
  if (ax >= ay) return p.x < 0 ? NavAction::Left : NavAction::Right;
  return p.y < 0 ? NavAction::Up : NavAction::Down;
}

void GamepadInput::press(int32_t pad, NavAction dir, double now, std::vector<NavAction>& out) {
  out.push_back(dir);
  held_ = dir;
  heldPad_ = pad;
  nextRepeat_ = now + tuning_.firstRepeat;
}

void GamepadInput::release(int32_t pad, NavAction dir) {
  // Letting go of a direction that a later press has replaced leaves the newer one repeating.
  if (held_ == dir && heldPad_ == pad) held_ = NavAction::None;
}

std::vector<NavAction> GamepadInput::handle(const scene::InputEvent& e, double now) {
  using Kind = scene::InputEvent::Kind;
  std::vector<NavAction> out;
  switch (e.kind) {
    case Kind::PadAdded:
      pads_[e.pad];
      break;
    case Kind::PadRemoved:
      if (heldPad_ == e.pad) held_ = NavAction::None;
      pads_.erase(e.pad);
      break;
    case Kind::PadButtonDown: {
      Pad& p = pads_[e.pad];
      const NavAction a = buttonAction(e.button);
      if (a == NavAction::None) break;
      if (isDirection(a)) {
        p.dpad = a;
        press(e.pad, a, now, out);
      } else {
        out.push_back(a);
      }
      break;
    }
    case Kind::PadButtonUp: {
      Pad& p = pads_[e.pad];
      const NavAction a = buttonAction(e.button);
      // With Up and then Right pressed, p.dpad is Right, so letting go of Up changes nothing.
      if (isDirection(a) && p.dpad == a) {
        p.dpad = NavAction::None;
        release(e.pad, a);
      }
      break;
    }
    case Kind::PadAxisMotion: {
      if (e.axis == scene::PadAxis::Other) break;
      Pad& p = pads_[e.pad];
      if (e.axis == scene::PadAxis::LeftX)
        p.x = e.value;
      else
        p.y = e.value;
      const NavAction dir = stickDirection(p);
      if (dir == p.stick) break;
      // Runs before p.stick is overwritten, as release() matches the old direction against held_.
      release(e.pad, p.stick);
      p.stick = dir;
      if (dir != NavAction::None) press(e.pad, dir, now, out);
      break;
    }
    default:
      break;
  }
  return out;
}

std::vector<NavAction> GamepadInput::update(double now) {
  std::vector<NavAction> out;
  if (held_ == NavAction::None) return out;
  // One repeat a call at most: a long stall does not fire a burst of moves.
  if (now >= nextRepeat_) {
    out.push_back(held_);
    // Counted from now, not from the due time: a press at 1.0 is due at 1.4, and an update at 1.45
    // sets the next repeat to 1.57.
    nextRepeat_ = now + tuning_.repeatEvery;
  }
  return out;
}
