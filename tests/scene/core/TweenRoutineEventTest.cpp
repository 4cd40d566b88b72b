#include <gtest/gtest.h>

#include <cmath>

#include "effects/BaseEase.h"
#include "scene/core/Events.h"
#include "scene/core/World.h"
#include "scene/host/TestDriver.h"
#include "support/Probe.h"

using scene::HeadlessWorld;
using scene::Node;
using scene::Vec3;

namespace {

class Tweening : public ::testing::Test {
 protected:
  Tweening() { hw.world().setEaseCatalog(&BaseEaseCatalog::instance()); }
  HeadlessWorld hw;
};

TEST_F(Tweening, LinearMoveTakesItsTimeAndCallsCompletionByNameOnce) {
  Node* n = hw.world().createNode("n");
  Probe* p = n->addComponent<Probe>();
  auto table = scene::makeParams({{"page", 3}});
  hw.world().tweens().moveXTo(*n, 2.0f,
                              {.time = 0.5f, .ease = "linear", .onComplete = {n, "ping", table}});
  hw.step(1, 0.125);  // timed from the frame clock when it was made
  EXPECT_NEAR(n->position().x, 0.5f, 1e-4);
  EXPECT_EQ(p->pings, 0);
  hw.step(3, 0.125);
  EXPECT_FLOAT_EQ(n->position().x, 2.0f);
  EXPECT_EQ(p->pings, 1);
  EXPECT_EQ(p->lastParams.get(), table.get());
  EXPECT_EQ(hw.world().tweens().count(), 0u);
}

TEST_F(Tweening, DefaultEaseIsOutExpoAndLandsExactlyOnTheTarget) {
  Node* n = hw.world().createNode("n");
  hw.world().tweens().moveYTo(*n, 1.0f, {.time = 1.0f});
  hw.step(1, 0.5);
  // easeOutExpo at one half: 1 - 2^-5.
  EXPECT_NEAR(n->position().y, 0.96875f, 1e-3);
  hw.step(2, 0.5);
  EXPECT_EQ(n->position().y, 1.0f);
}

TEST_F(Tweening, DelayFromValuesAndTheStartHandler) {
  Node* n = hw.world().createNode("n");
  n->setLocalScale({2, 2, 2});
  Probe* p = n->addComponent<Probe>();
  hw.world().tweens().scaleFrom(
      *n, {0, 0, 0}, {.time = 0.4f, .delay = 0.2f, .ease = "linear", .onStart = {p, "poke", {}}});
  hw.step(1, 0.1);
  EXPECT_EQ(n->localScale().x, 2);  // still waiting
  EXPECT_EQ(p->pokes, 0);
  hw.step(1, 0.1);
  EXPECT_EQ(p->pokes, 1);
  EXPECT_NEAR(n->localScale().x, 0, 1e-4);
  hw.step(2, 0.1);
  EXPECT_NEAR(n->localScale().x, 1, 1e-4);
  hw.step(3, 0.1);
  EXPECT_EQ(n->localScale().x, 2);
}

TEST_F(Tweening, ShakesReturnToTheStart) {
  Node* n = hw.world().createNode("n");
  n->setPosition({1, 1, 0});
  hw.world().tweens().shakePosition(*n, {0.2f, 0.2f, 0}, {.time = 0.3f});
  hw.world().tweens().shakeScale(*n, {0.5f, 0.5f, 0}, {.time = 0.3f});
  bool moved = false;
  for (int i = 0; i < 5; ++i) {
    hw.step(1, 0.05);
    moved = moved || n->position().x != 1 || n->localScale().x != 1;
    EXPECT_LE(std::fabs(n->position().x - 1), 0.2f + 1e-5f);
  }
  EXPECT_TRUE(moved);
  hw.step(3, 0.05);
  EXPECT_EQ(n->position(), (Vec3{1, 1, 0}));
  EXPECT_EQ(n->localScale(), (Vec3{1, 1, 1}));
}

TEST_F(Tweening, PathAtASpeedAndATweenDyingWithItsNode) {
  Node* n = hw.world().createNode("n");
  // 3 units long at 3 units per second: one second.
  hw.world().tweens().movePath(*n, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}},
                               {.speed = 3, .ease = "linear"});
  hw.step(1, 0.01);
  hw.step(1, 0.49);
  EXPECT_NEAR(n->position().x, 1, 1e-3);
  EXPECT_NEAR(n->position().y, 0.5f, 1e-2);
  hw.step(1, 0.6);
  EXPECT_EQ(n->position(), (Vec3{1, 2, 0}));

  Probe* p = n->addComponent<Probe>();
  Node* other = hw.world().createNode("other");
  hw.world().tweens().moveXTo(*other, 5, {.time = 0.1f, .onComplete = {p, "ping", {}}});
  n->destroy();  // the completion target dies first: the tween still finishes quietly
  hw.step(20, 0.1);
  EXPECT_EQ(other->position().x, 5);
  other->destroy();
  hw.step();
}

TEST_F(Tweening, ANewerTweenOfTheSamePropertyTakesOver) {
  Node* n = hw.world().createNode("n");
  hw.world().tweens().moveYTo(*n, -0.1f, {.time = 0.2f});
  hw.step(1, 0.05);
  hw.world().tweens().moveYTo(*n, 0.0f, {.time = 0.2f});
  hw.step(10, 0.05);
  EXPECT_EQ(n->position().y, 0.0f);
  EXPECT_EQ(hw.world().tweens().count(), 0u);
}

// Two slides of one node asked for one after the other: the second runs alone from where the
// first left the node, and the first neither moves it again nor reports its end.
TEST_F(Tweening, ATakenOverMoveStopsForGoodAndNeverReportsItsEnd) {
  Node* n = hw.world().createNode("n");
  Probe* p = n->addComponent<Probe>();
  Node* other = hw.world().createNode("other");
  Probe* q = other->addComponent<Probe>();
  scene::Tweens& tw = hw.world().tweens();
  constexpr double dt = 0.0625;
  tw.moveXTo(*n, 10, {.time = 1.0f, .ease = "linear", .onComplete = {p, "ping", {}}});
  // Another axis is another property: it runs on through the take-over.
  tw.moveYTo(*n, 4, {.time = 1.0f, .ease = "linear", .onComplete = {q, "ping", {}}});
  hw.step(4, dt);
  ASSERT_FLOAT_EQ(n->position().x, 2.5f);
  tw.moveXTo(*n, -1, {.time = 0.5f, .ease = "linear", .onComplete = {p, "poke", {}}});

  hw.step(1, dt);
  EXPECT_EQ(tw.count(), 2u);  // the second x move and the y move
  float last = n->position().x;
  float lastStep = 0;
  for (int f = 2; f <= 8; ++f) {  // up to the second move's end at 0.75 s
    hw.step(1, dt);
    SCOPED_TRACE("frame " + std::to_string(f));
    const float x = n->position().x;
    EXPECT_LT(x, last);
    if (f > 2) {
      EXPECT_NEAR(last - x, lastStep, 1e-4f);  // one steady linear slide
    }
    EXPECT_EQ(p->pokes, f == 8 ? 1 : 0);
    lastStep = last - x;
    last = x;
  }
  EXPECT_EQ(n->position().x, -1.0f);
  hw.step(12, dt);  // well past the first move's end at 1 s
  EXPECT_EQ(n->position().x, -1.0f);
  EXPECT_EQ(n->position().y, 4.0f);
  EXPECT_EQ(p->pings, 0);
  EXPECT_EQ(p->pokes, 1);
  EXPECT_EQ(q->pings, 1);
  EXPECT_EQ(tw.count(), 0u);
}

scene::Routine Sequence(std::vector<std::string>& log, scene::World& w, bool& gate) {
  log.push_back("begin");
  co_await scene::WaitSeconds{1.0f};
  log.push_back("after 1s at " + std::to_string(std::lround(w.time() * 10)));
  scene::WaitUntil opened{[&gate] { return gate; }};
  co_await opened;
  log.push_back("gate");
  co_await scene::NextFrame{};
  log.push_back("end");
}

TEST(Routines, WaitSecondsThenAPredicateThenTheNextFrame) {
  HeadlessWorld hw;
  Node* owner = hw.world().createNode("owner");
  std::vector<std::string> log;
  bool gate = false;
  hw.step(1, 0.1);
  const auto id = hw.world().routines().start(*owner, Sequence(log, hw.world(), gate));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));  // runs at once up to its first wait
  hw.step(9, 0.1);
  EXPECT_EQ(log.size(), 1u);
  hw.step(1, 0.1);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "after 1s at 11");
  hw.step(5, 0.1);
  EXPECT_EQ(log.size(), 2u);
  gate = true;
  hw.step(1, 0.1);
  EXPECT_EQ(log.back(), "gate");
  EXPECT_TRUE(hw.world().routines().running(id));
  hw.step(1, 0.1);
  EXPECT_EQ(log.back(), "end");
  EXPECT_FALSE(hw.world().routines().running(id));
}

TEST(Routines, StoppedOrOrphanedRoutinesNeverResume) {
  HeadlessWorld hw;
  Node* a = hw.world().createNode("a");
  Node* b = hw.world().createNode("b");
  std::vector<std::string> la, lb;
  bool gate = true;
  const auto ia = hw.world().routines().start(*a, Sequence(la, hw.world(), gate));
  hw.world().routines().start(*b, Sequence(lb, hw.world(), gate));
  hw.world().routines().stop(ia);
  b->destroy();
  hw.step(100, 0.1);
  EXPECT_EQ(la.size(), 1u);
  EXPECT_EQ(lb.size(), 1u);
  EXPECT_EQ(hw.world().routines().count(), 0u);
  a->destroy();
  hw.step();
}

TEST(Events, ListenersMayChangeDuringDispatch) {
  scene::EventDispatcher d;
  std::vector<std::string> calls;
  scene::ListenerToken second = 0;
  d.addEventListener("go", [&] {
    calls.push_back("first");
    d.removeEventListener(second);                               // removed before its turn: skipped
    d.addEventListener("go", [&] { calls.push_back("late"); });  // joins next time
  });
  second = d.addEventListener("go", [&] { calls.push_back("second"); });
  d.addEventListener("go", [&](const scene::EventArgs& e) {
    const int* v = e.get<int>();
    calls.push_back("data " + std::to_string(v ? *v : -1));
  });
  d.dispatchEvent("go", 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "data 7"}));
  calls.clear();
  d.dispatchEvent("other");
  EXPECT_TRUE(calls.empty());
}

TEST(Events, GuardedListenersDropOnceTheirOwnerIsGoneAndTheDispatcherMayDie) {
  HeadlessWorld hw;
  Node* owner = hw.world().createNode("owner");
  auto d = std::make_unique<scene::EventDispatcher>();
  int heard = 0;
  d->addEventListener("e", scene::ObjectRef(owner), [&] { ++heard; });
  d->dispatchEvent("e");
  owner->destroy();
  hw.step();
  d->dispatchEvent("e");
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(d->hasEventListener("e"));
  // A listener that destroys the dispatcher ends the dispatch safely.
  d->addEventListener("e", [&] { d.reset(); });
  d->addEventListener("e", [&] { ++heard; });
  d->dispatchEvent("e");
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(heard, 1);
}

}  // namespace
