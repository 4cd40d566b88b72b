#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include "effects/ChangeTweenNum.h"
#include "effects/SaleTweenNum.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "scene/host/TestDriver.h"
#include "support/LogCapture.h"
#include "support/Probe.h"
#include "text/GameScoreScript.h"

using scene::Node;

namespace {

// Members are initialised in the order they are declared, so hw has to stay above w, which is a
// reference into it.
template <class Tween>
struct TweenScene {
  scene::HeadlessWorld hw;
  scene::World& w = hw.world();
  GameScoreScript* display = nullptr;
  Tween* tween = nullptr;
  Probe* owner = nullptr;

  TweenScene() {
    prefabs::registerTextPrefabs(w);
    prefabs::registerEffectPrefabs(w);
    prefabs::NumberDisplayLook look;
    display = prefabs::makeNumberDisplay(w, w.root(), look);
    display->init();
    // A Tween type other than ChangeTweenNum takes the sale link, so a third tween type would need
    // its own branch here.
    const auto link = std::is_same_v<Tween, ChangeTweenNum> ? prefabs::kChangeTweenNumLink
                                                            : prefabs::kSaleTweenNumLink;
    tween = w.instantiate(link, &display->node())->template getComponent<Tween>();
    owner = w.createNode("owner")->addComponent<Probe>();
    // The callback is given as a handler name plus an object reference, so the owner can die
    // before the tween ends; a test below relies on that.
    tween->init(display, 0,
                scene::makeParams({{"Callback", std::string("poke")},
                                   {"CallbackTarget", scene::ObjectRef(owner)}}));
  }
};

// One row gives the inputs amount and add, then the expected interval, step and number of steps.
// steps is amount divided by step, rounded up: 29 in steps of 5 takes 6, and 100 in steps of 14
// takes 8.
struct CountCase {
  int amount;
  int add;
  float interval;
  int step;
  int steps;
};

class Counting : public ::testing::TestWithParam<CountCase> {};

TEST_P(Counting, IntervalStepAndTicks) {
  const CountCase& c = GetParam();
  TweenScene<ChangeTweenNum> s;
  s.tween->Change(scene::makeParams({{"Score", c.amount}, {"add", c.add}}));
  EXPECT_FLOAT_EQ(s.tween->DalayTime, c.interval);
  EXPECT_EQ(s.tween->tmp_add, c.step);

  // Frames shorter than the interval, so every tick is one handler call.
  const double dt = static_cast<double>(c.interval) / 4;
  std::vector<int> shown;
  int ticks = 0;
  float last = 0;
  // The frame limit makes a tween that fails to finish break the checks below instead of hanging
  // the test.
  for (int f = 0; f < 20000 && s.tween->Runing; ++f) {
    s.hw.step(1, dt);
    // A tick shows up as a change of LastTime. The change away from 0 only sets the clock going,
    // so it is not counted.
    if (s.tween->LastTime != last && last != 0) {
      ++ticks;
      // Only a changed number is recorded, with 0 as the value before the first step. The ending
      // tick changes nothing, so it adds to ticks but not to shown.
      if (s.display->crrrentScore != (shown.empty() ? 0 : shown.back()))
        shown.push_back(s.display->crrrentScore);
    }
    last = s.tween->LastTime;
  }
  EXPECT_EQ(static_cast<int>(shown.size()), c.steps);
  EXPECT_EQ(ticks, c.steps + 1);  // the ending tick comes one interval after the last step
  ASSERT_FALSE(shown.empty());
  // The last entry is left out because it may be a short step: 29 is shown as 5, 10, 15, 20, 25,
  // 29. It is compared with the whole amount instead.
  for (size_t i = 0; i + 1 < shown.size(); ++i)
    EXPECT_EQ(shown[i], c.step * static_cast<int>(i + 1));
  EXPECT_EQ(shown.back(), c.amount);
  EXPECT_EQ(s.owner->pokes, 1);
  EXPECT_EQ(s.tween->AddScore, 0);
}

// The rows cover the different choices of pace. 60 and 300 take three times add as their step (15
// and 30), 120 and 1500 take add itself, and 29 with an add of 0 still moves by 5.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Counting,
    ::testing::Values(CountCase{20, 5, 0.2f, 5, 4}, CountCase{60, 5, 0.02f, 15, 4},
                      CountCase{120, 5, 0.01f, 5, 24}, CountCase{300, 10, 0.01f, 30, 10},
                      CountCase{1500, 50, 0.01f, 50, 30}, CountCase{29, 0, 0.2f, 5, 6},
                      CountCase{100, 14, 0.01f, 14, 8}));

TEST(ChangeTweenNum, PendingAmountsAccumulateAndChooseAgain) {
  TweenScene<ChangeTweenNum> s;
  s.tween->Change(scene::makeParams({{"Score", 10}, {"add", 5}}));
  EXPECT_FLOAT_EQ(s.tween->DalayTime, 0.2f);
  // No frame runs between the two changes, so the first 10 is still pending and 10 + 40 = 50 is
  // counted as one amount. The pace is chosen again from that sum, giving 15, 30, 45, 50.
  s.tween->Change(scene::makeParams({{"Score", 40}, {"add", 5}}));
  EXPECT_EQ(s.tween->AddScore, 50);
  EXPECT_FLOAT_EQ(s.tween->DalayTime, 0.02f);
  EXPECT_EQ(s.tween->tmp_add, 15);
  s.hw.run(1.0);
  EXPECT_EQ(s.display->crrrentScore, 50);
}

TEST(ChangeTweenNum, ALaterChangeRestartsTheDelayedStart) {
  TweenScene<ChangeTweenNum> s;
  s.hw.step();
  const double t0 = s.w.time();
  s.tween->Change(scene::makeParams({{"Score", 20}, {"add", 5}, {"delay", 0.5f}}));
  EXPECT_FALSE(s.tween->Runing);
  s.hw.run(0.2);
  const double t1 = s.w.time();
  s.tween->Change(scene::makeParams({{"Score", 20}, {"add", 5}}));
  EXPECT_EQ(s.w.routines().count(), 1u);  // the first wait is gone
  double started = -1;
  // started stays at -1 if the tween does not start within two seconds, and the lower bound below
  // then fails.
  while (s.w.time() < t0 + 2 && started < 0) {
    s.hw.step();
    if (s.tween->Runing) started = s.w.time();
  }
  // Not 0.5 s after the first change: 0.5 s after the second (the delay is kept).
  EXPECT_GE(started - t1, 0.5 - 1e-6);
  // Two frames of 1/60 s are allowed for the wait to be noticed after it has run out.
  EXPECT_LT(started - t1, 0.5 + 2.0 / 60);
  EXPECT_EQ(s.display->crrrentScore, 0);
  s.hw.run(1.5);
  // Restarting the wait loses no amount: 20 + 20 arrive together.
  EXPECT_EQ(s.display->crrrentScore, 40);
}

TEST(ChangeTweenNum, ACallbackTargetThatDiedIsSkippedWithALine) {
  TweenScene<ChangeTweenNum> s;
  s.tween->Change(scene::makeParams({{"Score", 5}, {"add", 5}}));
  // The target goes after Change has begun the count, so its loss is met only when the callback is
  // due. s.owner dangles from here on and must not be read.
  s.owner->node().destroy();
  LogCapture log;
  s.hw.run(1.0);
  EXPECT_FALSE(s.tween->Runing);
  EXPECT_EQ(s.display->crrrentScore, 5);
  EXPECT_TRUE(log.contains("callback 'poke' skipped"));
}

TEST(ChangeTweenNum, DisposeDuringTheWaitCancelsIt) {
  TweenScene<ChangeTweenNum> s;
  s.tween->Change(scene::makeParams({{"Score", 20}, {"delay", 0.3f}}));
  s.tween->Dispose();
  // One second is well past the 0.3 s delay, so a start that outlived Dispose would show in the
  // number.
  s.hw.run(1.0);
  EXPECT_EQ(s.w.routines().count(), 0u);
  EXPECT_EQ(s.display->crrrentScore, 0);
  EXPECT_EQ(s.owner->pokes, 0);
}

TEST(SaleTweenNum, ShowsAtOnceThenPulsesUpByHalfAndBack) {
  TweenScene<SaleTweenNum> s;
  // A number already on display proves that Score replaces it: 10 followed by 20 gives 20, not 30.
  s.display->setNumber(10);
  s.hw.step();
  const double t0 = s.w.time();
  s.tween->Change(scene::makeParams({{"Score", 20}}));
  EXPECT_EQ(s.display->crrrentScore, 20);
  std::vector<float> path;
  while (s.tween->Runing && s.w.time() < t0 + 2) {
    s.hw.step();
    path.push_back(s.display->node().localScale().x);
  }
  const double took = s.w.time() - t0;
  EXPECT_GT(took, 0.6);
  EXPECT_LT(took, 0.7);
  ASSERT_FALSE(path.empty());
  const auto peak = std::max_element(path.begin(), path.end());
  EXPECT_GT(*peak, 1.45f);
  EXPECT_LE(*peak, 1.5f);
  // The path is split at its largest scale. It may not fall before the peak nor rise after it,
  // though equal neighbours are allowed.
  for (auto it = path.begin(); it + 1 <= peak; ++it) EXPECT_LE(*it, *(it + 1));
  for (auto it = peak; it + 1 != path.end(); ++it) EXPECT_GE(*it, *(it + 1));
  EXPECT_FLOAT_EQ(path.back(), 1.0f);
  // Halfway up: the first call (frame 2) starts the half, so frame 11 is 0.15 s in.
  ASSERT_GT(path.size(), 10u);
  EXPECT_NEAR(path[10], 1.25f, 0.01f);
}

TEST(SaleTweenNum, AChangeDuringAPulseStartsItAgain) {
  TweenScene<SaleTweenNum> s;
  s.tween->Change(scene::makeParams({{"Score", 3}}));
  // 0.45 s lies in the second half of a pulse of about 0.6 s, when the scale is on its way back.
  s.hw.run(0.45);
  EXPECT_TRUE(s.tween->DoBack);
  s.tween->Change(scene::makeParams({{"Score", 4}}));
  EXPECT_FALSE(s.tween->DoBack);
  EXPECT_EQ(s.display->crrrentScore, 4);
  s.hw.run(0.3);
  EXPECT_GT(s.display->node().localScale().x, 1.3f);
}

}  // namespace
