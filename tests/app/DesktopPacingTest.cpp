// The whole game on the desktop's frame pacing (the frames nothing is due in skipped, display
// animation batched) plays as it does with every frame run: every component that ticks asks for
// its frames. One that forgets runs late on a still window, and this pacing shows it.
#include "support/DesktopPacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/EventLog.h"
#include "app/FramePacing.h"
#include "board/MainPage.h"
#include "effects/BaseBg.h"
#include "scene/core/Component.h"
#include "scene/core/Node.h"
#include "scene/host/TestDriver.h"
#include "support/OfflineGame.h"

using testsupport::DesktopPacing;
using testsupport::Pacing;

namespace {

// Moves its node every `every` seconds by its own update; asks for those frames only when
// `mindful`.
struct Stepper : scene::Component {
  bool mindful = false;
  double every = 0.3;
  double last = 0;
  std::vector<double> moved;
  void update() override {
    if (world().time() - last < every) return;
    last = world().time();
    moved.push_back(last);
    node().setPosition({node().position().x + 1, 0, 0});
  }
  double nextWake() const override { return mindful ? last + every - 1e-9 : kNever; }
};

struct Moves {
  std::vector<double> mindful, forgetful;
  uint64_t frames = 0;
};

Moves stepThrough(Pacing pacing) {
  scene::HeadlessWorld hw;
  // The forgetful one is the point here, not a fault of the test.
  hw.world().checkWakes(nullptr);
  Stepper* good = hw.world().createNode("good")->addComponent<Stepper>();
  Stepper* bad = hw.world().createNode("bad")->addComponent<Stepper>();
  good->mindful = true;
  // Out of step with the other one, whose frames would carry it.
  bad->every = 0.2;
  const auto paced = DesktopPacing::on(hw, pacing);
  hw.run(3);
  return {good->moved, bad->moved, hw.world().frameCount()};
}

TEST(DesktopPacing, AComponentThatForgetsItsWakeRunsLateAndOneThatAsksRunsOnTime) {
  const Moves every = stepThrough(Pacing::EveryFrame);
  const Moves paced = stepThrough(Pacing::Desktop);
  ASSERT_EQ(every.mindful.size(), 9u);
  EXPECT_EQ(paced.mindful, every.mindful);
  ASSERT_EQ(every.forgetful.size(), 14u);
  // Woken only by the other's frames and the half-second idle limit: late, and fewer.
  ASSERT_FALSE(paced.forgetful.empty());
  EXPECT_NE(paced.forgetful, every.forgetful);
  EXPECT_LT(paced.frames, every.frames / 4) << "the frames nothing is due in were skipped";
}

// A tap while only a pulse runs, the frames batched: the press reaches the frame of the clock's
// step it came in, as with every frame run, not the first of the frames run late before it.
TEST(DesktopPacing, InputThatEndsABatchedWaitReachesTheFrameItCameIn) {
  struct PressTimes : scene::Component {
    std::vector<double> at;
    void onPointerDown() override { at.push_back(world().time()); }
  };
  std::vector<double> pressed[2];
  for (const Pacing pacing : {Pacing::EveryFrame, Pacing::Desktop}) {
    scene::HeadlessWorld hw;
    scene::Node* ring = hw.world().createNode("ring");
    ring->addHitArea().size = {1, 1};
    BaseBg* pulse = ring->addComponent<BaseBg>();
    PressTimes* presses = ring->addComponent<PressTimes>();
    hw.step();
    hw.world().post([pulse] { pulse->runAnim(3); });
    hw.step();
    ASSERT_TRUE(pulse->animatesOnly());
    const auto paced = DesktopPacing::on(hw, pacing);
    // Taps one, two and three steps into a batch, and more.
    for (const int gap : {1, 2, 3, 4, 5, 7}) {
      hw.step(gap);
      hw.press({240, 400});
      hw.step();
      hw.release({240, 400});
      hw.step();
    }
    pressed[pacing == Pacing::Desktop] = presses->at;
  }
  ASSERT_EQ(pressed[0].size(), 6u);
  EXPECT_EQ(pressed[1], pressed[0]);
}

struct Played {
  uint64_t digest = 0;
  std::vector<std::string> lines;
  uint64_t frames = 0;
  std::vector<Autoplay::LevelResult> results;
  std::vector<std::string> broken;
};

// Where two logs part: both lines, or empty when they do not.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (x == a.end() && y == b.end()) return "";
  return "every frame: " + (x != a.end() ? *x : "(end)") +
         "\non the desktop's pacing: " + (y != b.end() ? *y : "(end)");
}

Played autoplay(Pacing pacing, const Autoplay::Options& options) {
  testsupport::OfflineGame game("paced");
  scene::HeadlessWorld& hw = game.hw;
  hw.world().random().seed(3);
  std::vector<std::string> lines;
  const auto log = std::make_shared<EventLog>(
      hw.world(), [&lines](const std::string& l) { lines.push_back(l); });
  log->countByClock(framepacing::kFrame);
  const auto paced = DesktopPacing::on(hw, pacing, log.get());
  Autoplay play(hw.world(), options, [](const std::string&) {});
  game.start();
  // The player looks at every frame of the clock's, as the loop's own autoplay does; the frames
  // its presses need are woken as input wakes a window.
  for (int f = 0; f < 60000 && !play.done(); ++f) {
    play.beforeFrame();
    hw.step(1, framepacing::kFrame);
    if (!paced) log->afterFrame();
  }
  EXPECT_TRUE(play.done());
  return {log->digest(), lines, hw.world().frameCount(), play.results(), play.brokenInvariants()};
}

TEST(DesktopPacing, AutoplayOfTheFirstLevelsLogsTheSameGameOnEitherPacing) {
  const Autoplay::Options levels{.first = 1, .last = 3, .seed = 3};
  const Played every = autoplay(Pacing::EveryFrame, levels);
  const Played paced = autoplay(Pacing::Desktop, levels);
  ASSERT_EQ(every.results.size(), 3u);
  EXPECT_TRUE(every.broken.empty());
  EXPECT_GT(every.lines.size(), 30u);
  EXPECT_EQ(paced.digest, every.digest);
  EXPECT_EQ(firstDifference(every.lines, paced.lines), "");
  ASSERT_EQ(paced.results.size(), every.results.size());
  for (size_t i = 0; i < every.results.size(); ++i) {
    EXPECT_EQ(paced.results[i].score, every.results[i].score) << "level " << i + 1;
    EXPECT_EQ(paced.results[i].swaps, every.results[i].swaps) << "level " << i + 1;
  }
  EXPECT_LT(paced.frames, every.frames) << "some frames were skipped";
}

// A board left alone: autoplay opens it, then nobody touches it for `seconds`. The frame time
// at which `happened` first holds, or -1.
double leftAlone(Pacing pacing, const Autoplay::Options& options, double seconds,
                 const std::function<bool(const MainPage&)>& happened) {
  testsupport::OfflineGame game("alone");
  scene::HeadlessWorld& hw = game.hw;
  hw.world().random().seed(3);
  const auto paced = DesktopPacing::on(hw, pacing);
  Autoplay play(hw.world(), options, [](const std::string&) {});
  game.start();
  MainPage* page = nullptr;
  for (int f = 0; f < 3000 && !page; ++f) {
    play.beforeFrame();
    hw.step(1, framepacing::kFrame);
    MainPage* shown = game.shown<MainPage>();
    if (shown && shown->GameField && shown->board.atRest()) page = shown;
  }
  EXPECT_NE(page, nullptr);
  if (!page) return -1;
  const scene::Ref<MainPage> board(page);
  for (int f = 0; f < static_cast<int>(seconds * framepacing::kFps); ++f) {
    hw.step(1, framepacing::kFrame);
    if (board && happened(*board)) return hw.world().time();
  }
  return -1;
}

// What a board does by itself comes in the same frame on a still screen: the hint after its
// wait, and a timed game's end when the clock runs out.
TEST(DesktopPacing, ABoardLeftAloneShowsItsHintAndRunsOutOfTimeOnTheSameFrames) {
  struct Case {
    const char* what;
    Autoplay::Options options;
    double seconds;
    std::function<bool(const MainPage&)> happened;
  };
  const Case cases[] = {
      {"the hint",
       {.first = 1, .last = 1, .seed = 3},
       14,
       [](const MainPage& p) { return static_cast<bool>(p.board.m_first_hint_cell); }},
      {"the time up",
       {.seed = 3, .mode = GameMode::Timed},
       62,
       [](const MainPage& p) { return p.clock.up(); }},
  };
  for (const Case& c : cases) {
    const double every = leftAlone(Pacing::EveryFrame, c.options, c.seconds, c.happened);
    const double paced = leftAlone(Pacing::Desktop, c.options, c.seconds, c.happened);
    EXPECT_GT(every, 0) << c.what;
    EXPECT_NEAR(paced, every, 1e-9) << c.what;
  }
}

}  // namespace
