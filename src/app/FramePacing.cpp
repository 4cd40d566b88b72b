#include "app/FramePacing.h"

#include <algorithm>
#include <cmath>

namespace framepacing {

namespace {

// The first frame of the grid through `next` at or after t.
double gridAt(double next, double t) {
  return next + std::ceil((t - next) / kFrame - 1e-6) * kFrame;
}

}  // namespace

Wait plan(double next, double now, const scene::World::Wakes& wakes) {
  const double latest = now + kLongestIdle;
  const double due = std::min(wakes.any, latest);
  if (due > next) return {gridAt(next, due), false};
  const double firm = std::min(wakes.firm, latest);
  if (firm <= next) return {next, false};
  return {std::min(gridAt(next, firm), next + (kAnimationBatch - 1) * kFrame), true};
}

int owed(double next, double woke) {
  // A wait's time-out is counted in whole milliseconds and may end a little early; a frame whose
  // turn is three quarters over counts as had.
  const double turns = std::floor((woke - next) / kFrame + 0.25);
  return static_cast<int>(std::clamp(turns, 0.0, static_cast<double>(kAnimationBatch - 1)));
}

bool Pacer::ranOwed() {
  if (owed_ == 0) return false;
  --owed_;
  owedAt_ += kFrame;
  return true;
}

Wait Pacer::afterDraw(double now, const scene::World::Wakes* wakes) {
  // A late frame does not make the following ones hurry.
  next_ = std::max(next_ + kFrame, now);
  wait_ = wakes ? plan(next_, now, *wakes) : Wait{next_, false};
  return wait_;
}

double Pacer::woke(double woke) {
  if (wait_.until <= next_) return woke;
  if (wait_.owing && (owed_ = owed(next_, woke)) > 0) {
    owedAt_ = next_;
    next_ += owed_ * kFrame;
    return woke;
  }
  const double goOn = woke < next_ ? next_ : woke;
  next_ = std::max(next_, std::min(woke, wait_.until));
  return goOn;
}

}  // namespace framepacing
