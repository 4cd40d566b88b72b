#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/NavAction.h"
#include "scene/host/Input.h"

// A game controller's meaning, on the keyboard's actions: the d-pad or the left stick moves
// (past a dead zone, repeating while held), A acts, B or Back goes back, Start pauses, Y asks
// for a hint, the shoulder buttons flip the level map. Any number of controllers, plugged in
// and out at any time; one that goes away lets go of whatever it held.
class GamepadInput {
 public:
  struct Tuning {
    float deadZone = 0.5f;     // the stick counts as pushed beyond this
    float releaseZone = 0.3f;  // and as let go below this, so it does not flicker at the edge
    double firstRepeat = 0.4;  // seconds a direction is held before it repeats
    double repeatEvery = 0.12;
  };

  GamepadInput() = default;
  explicit GamepadInput(Tuning tuning) : tuning_(tuning) {}

  // The actions this event asks for at once.
  std::vector<NavAction> handle(const scene::InputEvent& e, double now);
  // The repeats of a held direction that are due by now.
  std::vector<NavAction> update(double now);
  // A direction is held: repeats will come without any further event.
  bool holding() const { return held_ != NavAction::None; }
  size_t padCount() const { return pads_.size(); }

 private:
  struct Pad {
    float x = 0, y = 0;
    NavAction stick = NavAction::None;
    NavAction dpad = NavAction::None;
  };
  NavAction stickDirection(const Pad& p) const;
  void press(int32_t pad, NavAction dir, double now, std::vector<NavAction>& out);
  void release(int32_t pad, NavAction dir);

  Tuning tuning_;
  std::map<int32_t, Pad> pads_;
  NavAction held_ = NavAction::None;
  int32_t heldPad_ = -1;
  double nextRepeat_ = 0;
};
