// An idle host runs only the frames in which something is due (World::nextWake). Skipping the
// others must change nothing the game does: handlers, timers and routines come at the same
// frame times as when every frame runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "display/IntervalTimer.h"
#include "display/Sprite.h"
#include "scene/core/Routine.h"
#include "scene/host/TestDriver.h"
#include "support/Probe.h"

using scene::Component;
using scene::HeadlessWorld;
using scene::Node;
using scene::World;

namespace {

scene::Routine markAfter(float seconds, scene::World* world, std::vector<double>* log) {
  co_await scene::WaitSeconds{seconds};
  log->push_back(world->time());
  co_await scene::WaitSeconds{seconds};
  log->push_back(world->time());
}

// A sprite calling "ping" every 0.25 s, a one-time timer "poke" after 1 s and a repeating one
// every 0.4 s, and a routine waiting 0.7 s twice; every call is logged with its frame time.
struct Busy {
  HeadlessWorld hw;
  Node* node = hw.world().createNode("ticker");
  Sprite* sprite = node->addComponent<Sprite>();
  Probe* probe = node->addComponent<Probe>();
  Node* timers = hw.world().createNode("Timer_1");
  IntervalTimer* once = timers->addComponent<IntervalTimer>();
  IntervalTimer* loop = timers->addComponent<IntervalTimer>();
  std::vector<double> log;
  uint64_t framesRun = 0;

  Busy() {
    probe->onPing = [this](const scene::ParamsPtr&) { log.push_back(hw.world().time()); };
    hw.step();  // components start
    // Inside a frame, as everything the game does happens.
    hw.world().post([this] {
      sprite->DalayTime = 0.25f;
      sprite->onEnterFrame("ping");
      once->StartIntervalOneTime("poke", nullptr, node, 1.0f, 0.0f);
      loop->StartIntervalLoop("ping", nullptr, node, 0.4f, 0.3f);
      hw.world().routines().start(*probe, markAfter(0.7f, &hw.world(), &log));
    });
    hw.step();
  }
  // Frames on a 60 Hz grid up to `seconds`; with `skipIdle` only those at or after nextWake.
  void run(double seconds, bool skipIdle) {
    const double start = hw.clock().now();
    for (int f = 1; f <= static_cast<int>(seconds * 60); ++f) {
      const double t = start + f / 60.0;
      if (skipIdle && hw.world().nextWake() > t) continue;
      hw.clock().set(t);
      hw.world().runFrame(t);
      ++framesRun;
    }
  }
};

TEST(IdleWake, SkippingFramesNothingIsDueInChangesNoCall) {
  Busy every, idle;
  every.run(3, false);
  idle.run(3, true);
  ASSERT_GT(every.log.size(), 10u);
  EXPECT_EQ(idle.log, every.log);
  EXPECT_EQ(idle.probe->pokes, 1);
  EXPECT_EQ(every.probe->pokes, 1);
  // The 0.25 s handler and the timers need far fewer frames than 180.
  EXPECT_LT(idle.framesRun, every.framesRun / 3);
}

TEST(IdleWake, WorldWakesForQueuedWorkAndSleepsWhenNothingWaits) {
  HeadlessWorld hw;
  hw.step();
  const double now = hw.world().time();
  EXPECT_EQ(hw.world().nextWake(), Component::kNever);

  hw.world().post([] {});
  EXPECT_EQ(hw.world().nextWake(), now);
  hw.step();
  EXPECT_EQ(hw.world().nextWake(), Component::kNever);

  hw.world().pointerDown({10, 10});
  EXPECT_LE(hw.world().nextWake(), hw.world().time());
  hw.world().pointerUp({10, 10});
  hw.step();
  EXPECT_EQ(hw.world().nextWake(), Component::kNever);

  // A hook wakes the world only while it has work.
  bool busy = false;
  const int hook = hw.world().addFrameHook([] {}, [&busy] { return busy; });
  EXPECT_EQ(hw.world().nextWake(), Component::kNever);
  busy = true;
  EXPECT_LE(hw.world().nextWake(), hw.world().time());
  hw.world().removeFrameHook(hook);
  hw.step();
  EXPECT_EQ(hw.world().nextWake(), Component::kNever);

  // A component added waits for its start; a tween runs every frame.
  Node* n = hw.world().createNode("n");
  n->addComponent<Probe>();
  EXPECT_LE(hw.world().nextWake(), hw.world().time());
  hw.step();
  EXPECT_EQ(hw.world().nextWake(), Component::kNever);
  hw.world().tweens().moveTo(*n, {1, 0, 0});
  EXPECT_LE(hw.world().nextWake(), hw.world().time());
}

TEST(IdleWake, HandlersAndTimersReportTheirNextCall) {
  HeadlessWorld hw;
  Node* node = hw.world().createNode("n");
  auto* sprite = node->addComponent<Sprite>();
  node->addComponent<Probe>();
  auto* timer = node->addComponent<IntervalTimer>();
  hw.step();
  EXPECT_EQ(sprite->nextWake(), Component::kNever);
  EXPECT_EQ(timer->nextWake(), Component::kNever);

  struct Case {
    const char* what;
    float lastTime, delay;
    bool paused;
    double expected;
  };
  const Case sprites[] = {
      {"first tick still to record the clock", 0, 0.018f, false, 0},
      {"interval running", 5, 0.25f, false, 5.25},
      {"no interval", 5, 0, false, 0},
      {"paused", 5, 0.25f, true, Component::kNever},
  };
  for (const Case& c : sprites) {
    sprite->onEnterFrame("ping");
    sprite->LastTime = c.lastTime;
    sprite->DalayTime = c.delay;
    sprite->PauseRuning = c.paused;
    if (c.expected == Component::kNever)
      EXPECT_EQ(sprite->nextWake(), c.expected) << c.what;
    else
      EXPECT_NEAR(sprite->nextWake(), c.expected, 2e-3) << c.what;
  }
  sprite->RemoveEnterFrame();
  EXPECT_EQ(sprite->nextWake(), Component::kNever);

  timer->StartIntervalOneTime("poke", nullptr, node, 2, 0);
  EXPECT_EQ(timer->nextWake(), 0);  // its first tick records the clock
  timer->LastTime = 4;
  EXPECT_NEAR(timer->nextWake(), 6, 2e-3);
  timer->DelayTime = 1;
  EXPECT_NEAR(timer->nextWake(), 5, 2e-3);
  timer->PauseTimer();
  EXPECT_EQ(timer->nextWake(), Component::kNever);
  timer->ClearInterval();
  timer->Pause = false;
  timer->StartIntervalLoopInTimer("ping", nullptr, node, "poke", nullptr, 3, 0);
  timer->LastTime = 4;
  EXPECT_EQ(timer->nextWake(), 0);  // calls every frame with its "Percent"
}

// What only animates the display is left out of the firm wake, whether the wake is taken from
// the last frame's list or by a walk of the scene; anything else due still counts.
TEST(IdleWake, AnimationOnlyComponentsAreLeftOutOfTheFirmWake) {
  struct Due : Component {
    double at = Component::kNever;
    bool animation = false;
    double nextWake() const override { return at; }
    bool animatesOnly() const override { return animation; }
  };
  HeadlessWorld hw;
  Due* pulse = hw.world().createNode("pulse")->addComponent<Due>();
  Due* timer = hw.world().createNode("timer")->addComponent<Due>();
  hw.step();
  pulse->animation = true;
  for (const bool cached : {false, true}) {
    pulse->at = hw.world().time();
    timer->at = hw.world().time() + 5;
    if (cached) {
      (void)hw.world().nextWakes();
      hw.step();  // asked once, the late phase takes the wakes for the host
    }
    const World::Wakes w = hw.world().nextWakes();
    EXPECT_EQ(w.any, hw.world().time()) << cached;
    EXPECT_NEAR(w.firm, timer->at, 1e-9) << cached;
    EXPECT_EQ(hw.world().nextWake(), w.any) << cached;
  }
  hw.world().pointerDown({1, 1});
  EXPECT_EQ(hw.world().nextWakes().firm, hw.world().time());
  hw.world().pointerUp({1, 1});
  timer->at = Component::kNever;
  pulse->animation = false;
  hw.step();
  EXPECT_EQ(hw.world().nextWakes().firm, hw.world().time());
}

// A component that runs every frame by overriding update or lateUpdate must say when it needs
// to: without nextWake an idle window would never run it.
TEST(IdleWake, EveryComponentWithFrameWorkDeclaresItsWake) {
  namespace fs = std::filesystem;
  const std::regex frameWork(R"(void\s+(late)?[uU]pdate\(\)\s*override)");
  std::vector<std::string> missing;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(ORBELLE_SOURCE_DIR) / "src")) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (std::regex_search(s, frameWork) && s.find("nextWake() const override") == std::string::npos)
      missing.push_back(e.path().lexically_relative(ORBELLE_SOURCE_DIR).string());
  }
  EXPECT_TRUE(missing.empty()) << "update without nextWake in " << missing.front();
}

}  // namespace
