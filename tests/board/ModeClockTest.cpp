// The timed game's clock on its own: what comes off, what a cleared gem adds, the cap, the
// stops, and the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/ModeClock.h"

namespace {

// One call on a clock started full at 1000 ms.
struct Step {
  enum Kind { Advance, Stopped, Gain } kind;
  int arg;  // the frame time for Advance / Stopped, the gems for Gain
  int left;
  bool up;
  bool reached = false;  // what Advance returns
};
struct Case {
  std::string name;
  std::vector<Step> steps;
};

class ModeClockCases : public ::testing::TestWithParam<Case> {};

TEST_P(ModeClockCases, FollowsTheRule) {
  ModeClock clock;
  clock.start(1000);
  ASSERT_EQ(clock.leftMs(), ModeClock::kStartMs);
  int n = 0;
  for (const Step& s : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    bool reached = false;
    switch (s.kind) {
      case Step::Advance:
        reached = clock.advance(s.arg, false);
        break;
      case Step::Stopped:
        reached = clock.advance(s.arg, true);
        break;
      case Step::Gain:
        clock.gain(s.arg);
        break;
    }
    EXPECT_EQ(clock.leftMs(), s.left);
    EXPECT_EQ(clock.up(), s.up);
    EXPECT_EQ(reached, s.reached);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clock, ModeClockCases,
    ::testing::Values(
        Case{"RunsDownWithTheFrameClock",
             {{Step::Advance, 1016, 59984, false}, {Step::Advance, 11016, 49984, false}}},
        Case{"HalfASecondAGemUpToTheFullMinute",
             {{Step::Advance, 21000, 40000, false},
              {Step::Gain, 3, 41500, false},
              {Step::Gain, 1, 42000, false},
              {Step::Gain, 100, 60000, false},
              {Step::Advance, 22000, 59000, false},
              {Step::Gain, 4, 60000, false}}},
        Case{"NothingComesOffWhileStopped",
             {{Step::Advance, 11000, 50000, false},
              {Step::Stopped, 31000, 50000, false},
              {Step::Stopped, 41000, 50000, false},
              // Running again: only the time since the last call comes off.
              {Step::Advance, 42000, 49000, false}}},
        Case{"ReachesZeroOnceAndGainsNothingAfter",
             {{Step::Advance, 60999, 1, false},
              {Step::Advance, 61016, 0, true, true},
              {Step::Advance, 62000, 0, true},
              {Step::Gain, 10, 0, true}}},
        Case{"AStopThatEndsPastTheTimeStillLeavesTheTime",
             {{Step::Advance, 60000, 1000, false},
              {Step::Stopped, 90000, 1000, false},
              {Step::Advance, 90500, 500, false}}},
        Case{"AClockGoingBackTakesNothing",
             {{Step::Advance, 2000, 59000, false}, {Step::Advance, 1500, 59000, false}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(ModeClock, ShowsWholeSecondsRoundedUpAndGainsNothingBeforeItStarts) {
  ModeClock clock;
  clock.gain(10);
  EXPECT_FALSE(clock.advance(5000, false));
  EXPECT_EQ(clock.leftMs(), ModeClock::kStartMs) << "a clock not started neither runs nor gains";
  clock.start(0);
  EXPECT_EQ(clock.shownSeconds(), 60);
  clock.advance(1, false);
  EXPECT_EQ(clock.shownSeconds(), 60);
  clock.advance(59999, false);
  EXPECT_EQ(clock.shownSeconds(), 1);
  EXPECT_FLOAT_EQ(clock.fraction(), 1.0f / 60000.0f);
  clock.advance(60000, false);
  EXPECT_EQ(clock.shownSeconds(), 0);
}

}  // namespace
