#include <gtest/gtest.h>

#include "display/IntervalTimer.h"
#include "scene/host/TestDriver.h"
#include "support/Probe.h"

using scene::HeadlessWorld;
using scene::Node;

namespace {

struct Fixture {
  HeadlessWorld hw;
  Node* holder = hw.world().createNode("Timer_1");
  IntervalTimer* timer = holder->addComponent<IntervalTimer>();
  Node* target = hw.world().createNode("target");
  Probe* probe = target->addComponent<Probe>();
  std::vector<double> calls;  // seconds after the timer's first tick
  double first = -1;

  Fixture() {
    hw.step(1, 0.05);
    probe->onPing = [this](const scene::ParamsPtr&) { calls.push_back(hw.clock().now() - first); };
  }
  // Sets the zero point to the time of the first frame about to run, which is one dt ahead of the
  // present clock. Use it once per test; later stretches go through hw.run so that the zero point
  // stays put.
  void run(double seconds, double dt) {
    first = hw.clock().now() + dt;
    hw.run(seconds, dt);
  }
};

TEST(IntervalTimer, RepeatingIntervalsRestartAtEachCall) {
  Fixture f;
  f.timer->StartIntervalLoop("ping", nullptr, f.target, 0.5f, 0);
  // With 0.3 s frames a 0.5 s interval is noticed at 0.6 s and counted anew from there, giving
  // 0.6, 1.2 and 1.8. Counting from the due time instead would put the third call at 1.5.
  f.run(2.0, 0.3);
  ASSERT_EQ(f.calls.size(), 3u);
  EXPECT_NEAR(f.calls[0], 0.6, 1e-4);
  EXPECT_NEAR(f.calls[1], 1.2, 1e-4);
  EXPECT_NEAR(f.calls[2], 1.8, 1e-4);
}

TEST(IntervalTimer, LimitedTimerReportsPercentThenCompletesWithTheLastValue) {
  Fixture f;
  std::vector<float> percents;
  // Replaces the fixture's handler, so calls stays empty in this test.
  f.probe->onPing = [&](const scene::ParamsPtr& p) { percents.push_back(p->getFloat("Percent")); };
  f.timer->StartIntervalLoopInTimer("ping", scene::makeParams(), f.target, "poke", nullptr, 0.5f,
                                    0);
  f.run(1.0, 0.1);
  ASSERT_GE(percents.size(), 5u);
  EXPECT_EQ(percents.front(), 0);
  for (float p : percents) EXPECT_LT(p, 1);
  EXPECT_EQ(f.probe->pokes, 1);
  EXPECT_FALSE(f.timer->isRunning());
  // Completion table defaults to the update table, which still holds the last Percent.
  EXPECT_EQ(f.timer->completePara.get(), f.timer->updatePara.get());
  EXPECT_NEAR(f.timer->updatePara->getFloat("Percent"), percents.back(), 1e-6);
}

TEST(IntervalTimer, ZeroLimitCompletesInTheFirstFrameWithoutUpdates) {
  Fixture f;
  f.timer->StartIntervalLoopInTimer("ping", nullptr, f.target, "poke", nullptr, 0, 0);
  // Exactly one frame runs, so completion cannot have waited for a second one.
  f.run(0.05, 0.05);
  EXPECT_EQ(f.probe->pings, 0);
  EXPECT_EQ(f.probe->pokes, 1);
}

TEST(IntervalTimer, DelayPhaseThenOneTimeCall) {
  Fixture f;
  f.timer->StartIntervalOneTime("ping", nullptr, f.target, 2.0f, 1.0f);
  f.run(4.0, 0.1);
  ASSERT_EQ(f.calls.size(), 1u);
  // The 1 s wait and the 2 s interval add up to 3 s, and the call comes at least one 0.1 s frame
  // after that.
  EXPECT_GE(f.calls[0], 3.0 + 0.1 - 1e-4);
  EXPECT_LT(f.calls[0], 3.35);
}

TEST(IntervalTimer, PauseMovesTheCallLaterByThePausedTime) {
  Fixture f;
  f.timer->StartIntervalOneTime("ping", nullptr, f.target, 10.0f, 0);
  EXPECT_FLOAT_EQ(f.timer->GetOnTimeLeftTime(), 10.0f);  // not ticked yet
  f.run(4.0, 0.5);
  f.timer->PauseTimer();
  f.hw.run(5.0, 0.5);
  f.timer->ResumeTimer();
  // Eight frames of 0.5 s ran, the first at zero, so 3.5 s had passed and 10 - 3.5 = 6.5 remain.
  // The 5 s pause takes nothing off.
  EXPECT_NEAR(f.timer->GetOnTimeLeftTime(), 6.5f, 1e-3);
  f.hw.run(5.5, 0.5);
  EXPECT_TRUE(f.calls.empty());
  f.hw.run(1.5, 0.5);
  ASSERT_EQ(f.calls.size(), 1u);
  EXPECT_NEAR(f.calls[0], 15.0, 0.51);
}

TEST(IntervalTimer, DeadTargetFallsBackToTheTimersOwnObjectAndHandlersMayRestart) {
  Fixture f;
  Probe* own = f.holder->addComponent<Probe>();
  int restarts = 0;
  own->onPing = [&](const scene::ParamsPtr&) {
    // The first two calls start the timer again from inside its own handler and the third does
    // not, which ends the chain at 3. The null target also leads to the timer's own object.
    if (++restarts < 3) f.timer->StartIntervalOneTime("ping", nullptr, nullptr, 0.1f, 0);
  };
  f.timer->StartIntervalOneTime("ping", nullptr, f.target, 0.1f, 0);
  f.target->destroy();
  f.run(2.0, 0.05);
  EXPECT_EQ(restarts, 3);
  f.timer->ChangeCompletePara("k", 5);  // no table: logged, not a crash
  EXPECT_EQ(f.timer->GetCompleteParavalue("k"), nullptr);
}

TEST(IntervalTimer, ClearKeepsPauseAndTimeValueAndCountsTimers) {
  // The counter is static and other tests raise it too, so only the difference is compared.
  const int before = IntervalTimer::ID;
  Fixture f;
  EXPECT_EQ(IntervalTimer::ID, before + 1);
  f.timer->StartIntervalLoop("ping", scene::makeParams(), f.target, 0.7f, 0);
  f.timer->PauseTimer();
  f.timer->ClearInterval();
  EXPECT_TRUE(f.timer->Pause);
  EXPECT_FLOAT_EQ(f.timer->timeValue, 0.7f);
  EXPECT_EQ(f.timer->loopType, 0);
  EXPECT_EQ(f.timer->updatePara, nullptr);
  EXPECT_EQ(f.timer->GetOnTimeLeftTime(), 0);
}

}  // namespace
