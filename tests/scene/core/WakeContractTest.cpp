// The wake contract checked as frames run: a component that changes the scene while its
// nextWake says it waits for nothing is reported, whatever it changed; one that asks is not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scene/core/Component.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/host/TestDriver.h"
#include "support/Probe.h"

using scene::Component;
using scene::HeadlessWorld;
using scene::Node;

namespace {

// Does `act` once a second from its own update, as a countdown would; asks for those frames
// only when `mindful`.
struct Ticker : Component {
  std::function<void(Ticker&)> act;
  bool mindful = false;
  bool late = false;
  double last = 0;
  int acted = 0;
  void tick() {
    if (world().time() - last < 1) return;
    last = world().time();
    ++acted;
    act(*this);
  }
  void update() override {
    if (!late) tick();
  }
  void lateUpdate() override {
    if (late) tick();
  }
  double nextWake() const override { return mindful ? last + 1 - 1e-9 : kNever; }
};

struct Fault {
  std::string node;
  std::string phase;
};

std::vector<Fault> run(const std::function<void(Ticker&)>& act, bool mindful, bool late) {
  HeadlessWorld hw;
  std::vector<Fault> faults;
  hw.world().checkWakes([&faults](const Component& c, std::string_view phase) {
    faults.push_back({c.node().name(), std::string(phase)});
  });
  Node* n = hw.world().createNode("ticker");
  n->addComponent<Probe>()->onPing = [n](const scene::ParamsPtr&) {
    n->setPosition({n->position().x + 1, 0, 0});
  };
  Ticker* t = n->addComponent<Ticker>();
  t->act = act;
  t->mindful = mindful;
  t->late = late;
  hw.run(3.5);
  EXPECT_EQ(t->acted, 3);
  return faults;
}

TEST(WakeContract, AComponentThatChangesTheSceneWhileWaitingForNothingIsReported) {
  struct Case {
    const char* what;
    std::function<void(Ticker&)> act;
  };
  const Case cases[] = {
      {"moves its node",
       [](Ticker& t) {
         t.node().setPosition({t.node().position().x + 1, 0, 0});
       }},
      {"has a handler called by name move its node", [](Ticker& t) { t.node().call("ping"); }},
      {"draws from the random source", [](Ticker& t) { (void)t.world().random().range(0, 9); }},
      {"adds a node", [](Ticker& t) { t.world().createNode("more", &t.node()); }},
      {"destroys a node", [](Ticker& t) { t.world().createNode("gone")->destroy(); }},
      {"starts a tween",
       [](Ticker& t) {
         t.world().tweens().moveTo(t.node(), {1, 0, 0});
       }},
      {"posts work", [](Ticker& t) { t.world().post([] {}); }},
  };
  for (const Case& c : cases) {
    for (const bool late : {false, true}) {
      const std::vector<Fault> forgot = run(c.act, false, late);
      ASSERT_EQ(forgot.size(), 3u) << c.what << (late ? " (late)" : "");
      EXPECT_EQ(forgot[0].node, "ticker") << c.what;
      EXPECT_EQ(forgot[0].phase, late ? "late update" : "update") << c.what;
      EXPECT_TRUE(run(c.act, true, late).empty()) << c.what << ", asking for its frames";
    }
  }
}

TEST(WakeContract, AWakeAskedForByAnEarlierCallOfTheFrameOrAnUpdateThatChangesNothingIsFine) {
  // Moves its node once when armed, which another component's update does; its wake is asked
  // just before its own update, when the arming has happened.
  struct Armed : Component {
    bool armed = false;
    int moves = 0;
    void update() override {
      if (!armed) return;
      armed = false;
      ++moves;
      node().setPosition({node().position().x + 1, 0, 0});
    }
    double nextWake() const override { return armed ? 0 : kNever; }
  };
  // Looks every frame and changes nothing: it needs no wake.
  struct Looker : Component {
    float seen = 0;
    void update() override { seen = node().position().x; }
  };
  HeadlessWorld hw;
  int faults = 0;
  hw.world().checkWakes([&faults](const Component&, std::string_view) { ++faults; });
  Ticker* first = hw.world().createNode("first")->addComponent<Ticker>();
  Node* second = hw.world().createNode("second");
  Armed* armed = second->addComponent<Armed>();
  second->addComponent<Looker>();
  first->mindful = true;
  first->act = [armed](Ticker&) { armed->armed = true; };
  hw.run(2.5);
  EXPECT_EQ(armed->moves, 2);
  EXPECT_EQ(faults, 0);
}

}  // namespace
