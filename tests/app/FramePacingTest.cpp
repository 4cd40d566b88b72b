// The desktop loop's pacing: while only a display animation is due it wakes every few frames
// and runs the frames between late, back to back; every frame still runs at its own time, and
// anything else that comes due gets its frame on time.
#include "app/FramePacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "display/IntervalTimer.h"
#include "effects/BaseBg.h"
#include "scene/host/TestDriver.h"
#include "support/Probe.h"

using framepacing::kFrame;
using framepacing::Pacer;
using scene::Component;
using scene::World;

namespace {

constexpr double kNext = 10.0;

TEST(FramePacing, AWaitEndsAtTheFirstFrameSomethingFirmIsDueInAndOnlyAnimationMayBeLate) {
  struct Case {
    const char* what;
    World::Wakes wakes;
    double until;
    bool owing;
  };
  const double never = Component::kNever;
  const Case cases[] = {
      {"something firm due at once", {kNext - 1, kNext - 1}, kNext, false},
      {"nothing due: the longest idle", {never, never}, kNext + 30 * kFrame, false},
      {"a timer in 0.2 s, on its frame", {kNext + 0.2, kNext + 0.2}, kNext + 12 * kFrame, false},
      {"only animation due", {kNext, never}, kNext + 2 * kFrame, true},
      {"animation, and a timer two frames on",
       {kNext, kNext + 2 * kFrame},
       kNext + 2 * kFrame,
       true},
      {"animation, and a timer within the next",
       {kNext, kNext + 0.5 * kFrame},
       kNext + kFrame,
       true},
      {"animation, and something firm now", {kNext, kNext}, kNext, false},
  };
  for (const Case& c : cases) {
    // The clock just short of the next frame, as after a frame that took its time.
    const framepacing::Wait w = framepacing::plan(kNext, kNext - 0.5 * kFrame, c.wakes);
    EXPECT_NEAR(w.until, c.until, 1e-9) << c.what;
    EXPECT_EQ(w.owing, c.owing) << c.what;
  }
}

TEST(FramePacing, AWaitOwesTheFramesWhoseTurnHasPassedAndNoMoreThanABatch) {
  struct Case {
    double woke;  // in frames after the next one's time
    int owed;
  };
  const Case cases[] = {
      {-0.5, 0},  // input before the next frame's time
      {0.5, 0},   // halfway through its turn: the frame runs now, once
      {0.8, 1},   // all but over
      {1.5, 1},   //
      {1.94, 2},  // the time-out, a millisecond early
      {2.0, 2},   //
      {7.0, 2},   // a wait that overslept owes only what a batch may
  };
  for (const Case& c : cases)
    EXPECT_EQ(framepacing::owed(kNext, kNext + c.woke * kFrame), c.owed) << c.woke;
}

// A world with a pulse running and a one-time timer at 1 s, run by a Pacer as the desktop loop
// runs it. `wokeAt` says when a wait for `until` ends (input may end it sooner).
struct PacedWorld {
  scene::HeadlessWorld hw;
  scene::Node* ring = hw.world().createNode("ring");
  BaseBg* pulse = ring->addComponent<BaseBg>();
  Probe* probe = ring->addComponent<Probe>();
  IntervalTimer* timer = hw.world().createNode("Timer_1")->addComponent<IntervalTimer>();
  std::vector<double> times;
  std::vector<float> scales;
  std::vector<double> pokes;
  int waits = 0;

  PacedWorld() {
    probe->onPing = [this](const scene::ParamsPtr&) { pokes.push_back(hw.world().time()); };
    hw.step();
    hw.world().post([this] {
      pulse->runAnim(3);
      timer->StartIntervalOneTime("ping", nullptr, ring, 1.0f, 0.0f);
    });
    hw.step();
  }

  void run(double seconds, bool batched, const std::function<double(double)>& wokeAt) {
    double clock = hw.world().time() + kFrame;
    const double end = clock + seconds;
    Pacer pacer(clock);
    while (clock < end) {
      const double t = pacer.frameTime(clock);
      hw.clock().set(t);
      hw.world().runFrame(t);
      times.push_back(t);
      scales.push_back(ring->localScale().x);
      if (pacer.ranOwed()) continue;
      const World::Wakes wakes = hw.world().nextWakes();
      const framepacing::Wait w = pacer.afterDraw(clock, batched ? &wakes : nullptr);
      ++waits;
      if (w.until > pacer.next()) {
        clock = std::max(clock, wokeAt(w.until));
        clock = std::max(clock, pacer.woke(clock));
      } else {
        clock = w.until;
      }
    }
  }
};

TEST(FramePacing, BatchedAnimationRunsEveryFrameAtItsOwnTimeWithAThirdOfTheWakeUps) {
  PacedWorld every, batched;
  const auto onTime = [](double until) { return until; };
  every.run(3, false, onTime);
  batched.run(3, true, onTime);

  ASSERT_GT(every.times.size(), 170u);
  ASSERT_EQ(batched.times.size(), every.times.size());
  for (size_t i = 0; i < every.times.size(); ++i) {
    ASSERT_NEAR(batched.times[i], every.times[i], 1e-9) << "frame " << i;
    ASSERT_FLOAT_EQ(batched.scales[i], every.scales[i]) << "frame " << i;
  }
  // The pulse really ran, and the timer came in its own frame.
  EXPECT_LT(*std::min_element(every.scales.begin(), every.scales.end()), 0.8f);
  ASSERT_EQ(batched.pokes.size(), 1u);
  ASSERT_EQ(every.pokes.size(), 1u);
  EXPECT_NEAR(batched.pokes[0], every.pokes[0], 1e-9);
  EXPECT_LE(batched.waits, every.waits / 3 + 2);
  EXPECT_TRUE(batched.pulse->animatesOnly());
}

TEST(FramePacing, InputOrAnEarlyTimeOutNeverLeavesTheAnimationAFrameShort) {
  PacedWorld batched;
  // Waits end a millisecond early, and every seventh one at a point of its own, as input does.
  int n = 0;
  batched.run(3, true, [&n](double until) {
    ++n;
    if (n % 7 == 0) return until - (0.2 + 0.37 * (n % 5)) * kFrame;
    return until - 0.001;
  });
  ASSERT_GT(batched.times.size(), 170u);
  double longest = 0;
  for (size_t i = 1; i < batched.times.size(); ++i) {
    ASSERT_GE(batched.times[i], batched.times[i - 1]) << "frame " << i;
    longest = std::max(longest, batched.times[i] - batched.times[i - 1]);
  }
  // A frame woken into the middle of its turn stands for it, a little late.
  EXPECT_LT(longest, 1.8 * kFrame);
  EXPECT_EQ(batched.pokes.size(), 1u);
  EXPECT_LT(batched.waits, static_cast<int>(batched.times.size()) / 2);
}

}  // namespace
