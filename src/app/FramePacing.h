#pragma once

#include "scene/core/World.h"

// How the desktop loop paces its frames on a 60 Hz grid: how long it may wait after a frame, and
// which frames such a wait leaves to run.
namespace framepacing {

constexpr int kFps = 60;
constexpr double kFrame = 1.0 / kFps;
// An idle window still runs a frame this often, whatever it waits for.
constexpr double kLongestIdle = 0.5;
// While nothing but display animation runs (a hint pulsing) the loop wakes every this many
// frames and runs the ones between back to back before drawing: 20 drawn frames a second, about
// as often as a pulse moves a pixel, for a third of the wake-ups. Every frame still runs at its
// own time.
constexpr int kAnimationBatch = 3;

struct Wait {
  // The frame to wake for at the latest (input wakes the wait sooner).
  double until;
  // The frames that pass meanwhile are owed: run them (see owed) before the one drawn next.
  bool owing;
};

// After a frame: `next` is the following frame's time on the grid, `now` the clock, `wakes` the
// world's. Waiting to `next` is the usual pace; later when nothing, or only animation, is due.
Wait plan(double next, double now, const scene::World::Wakes& wakes);

// After an owing wait woken at `woke`: how many frames from `next` on, a frame apart, have had
// their turn and are to run now, before the frame at `woke`.
int owed(double next, double woke);

// The loop's side of it, from one frame to the next:
//   world.runFrame(pacer.frameTime(clock.now()));
//   if (pacer.ranOwed()) continue;            // straight on, undrawn
//   draw; wait = pacer.afterDraw(clock.now(), &wakes or null for the usual pace);
//   wait for input up to wait.until; then pacer.woke(clock.now()) says how long to go on.
class Pacer {
 public:
  explicit Pacer(double start) : next_(start) {}

  // The time the coming frame runs at: an owed frame's own, else the clock's.
  double frameTime(double now) const { return owed_ > 0 ? owedAt_ : now; }
  // After a frame: true when it was an owed one (nothing to draw or wait for before the next).
  bool ranOwed();
  // After a drawn frame. `wakes` null: wait for the next frame on the grid, whatever is due.
  Wait afterDraw(double now, const scene::World::Wakes* wakes);
  // The wait ended at `woke`: the time to go on waiting to before the next frame (`woke` or
  // earlier: none). Woken early by input, the loop goes on at the usual pace from the grid.
  double woke(double woke);

  double next() const { return next_; }
  int owedFrames() const { return owed_; }

 private:
  double next_;
  Wait wait_{0, false};
  int owed_ = 0;
  double owedAt_ = 0;
};

}  // namespace framepacing
