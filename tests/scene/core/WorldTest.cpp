#include <gtest/gtest.h>

#include "scene/core/World.h"
#include "scene/host/TestDriver.h"
#include "support/LogCapture.h"
#include "support/Probe.h"

using scene::HeadlessWorld;
using scene::Node;
using scene::Ref;

namespace {

// A node with a probe that writes its name into the journal.
Probe* journaled(HeadlessWorld& hw, std::vector<std::string>& j, Node* parent, const char* name) {
  Node* n = hw.world().createNode(name, parent);
  Probe* p = n->addComponent<Probe>();
  p->journal = &j;
  p->tag = name;
  return p;
}

TEST(World, StartRunsInTheFrameAfterCreationThenUpdateAndLateUpdate) {
  HeadlessWorld hw;
  std::vector<std::string> j;
  Node* a = hw.world().createNode("a");
  Probe* p = a->addComponent<Probe>();
  p->journal = &j;
  p->tag = "a";
  // A component added during a frame's update starts in the next frame.
  p->onUpdate = [&] {
    if (a->childCount() == 0) {
      Probe* q = a->createChild("b")->addComponent<Probe>();
      q->journal = &j;
      q->tag = "b";
    }
  };
  hw.step();
  EXPECT_EQ(j, (std::vector<std::string>{"a:start", "a:update", "a:late"}));
  j.clear();
  hw.step();
  EXPECT_EQ(j, (std::vector<std::string>{"b:start", "a:update", "b:update", "a:late", "b:late"}));
}

TEST(World, UpdateOrderIsDepthFirstInChildOrderAndSkipsInactive) {
  HeadlessWorld hw;
  std::vector<std::string> j;
  auto make = [&](Node* parent, const char* name) {
    return &journaled(hw, j, parent, name)->node();
  };
  Node* r1 = make(nullptr, "r1");
  make(r1, "c1");
  Node* c2 = make(r1, "c2");
  make(c2, "g1");
  make(nullptr, "r2");
  Node* off = make(nullptr, "off");
  off->setActive(false);
  hw.step();
  j.clear();
  hw.step();
  std::vector<std::string> updates;
  for (auto& s : j)
    if (s.ends_with(":update")) updates.push_back(s.substr(0, s.find(':')));
  EXPECT_EQ(updates, (std::vector<std::string>{"r1", "c1", "c2", "g1", "r2"}));
  // The inactive one starts when it is activated.
  j.clear();
  off->setActive(true);
  hw.step();
  EXPECT_NE(std::find(j.begin(), j.end(), "off:start"), j.end());
}

TEST(World, DestructionIsDeferredToTheEndOfTheFrameAndRefsThenReadNull) {
  HeadlessWorld hw;
  std::vector<std::string> j;
  Node* a = hw.world().createNode("a");
  Node* child = a->createChild("child");
  Probe* p = a->addComponent<Probe>();
  Probe* cp = child->addComponent<Probe>();
  p->journal = cp->journal = &j;
  cp->tag = "child";
  Ref<Node> ra = a, rc = child;
  Ref<Probe> rp = p;
  hw.step();
  // Destroyed from inside its own handler: still safe to finish the handler.
  p->onUpdate = [&] {
    a->destroy();
    a->setName("renamed-while-dying");
    EXPECT_TRUE(ra);  // memory stays until the end of the frame
    EXPECT_FALSE(ra.live());
    EXPECT_EQ(a->call("ping"), 0);  // but it gets no further calls
  };
  j.clear();
  hw.step();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rp);
  // Children's clean-up runs before their parent's; nothing ran late update.
  EXPECT_EQ(j, (std::vector<std::string>{"probe:update", "child:destroy", "probe:destroy"}));
  EXPECT_EQ(hw.world().root().childCount(), 0u);
}

// The list of live components is kept between frames while the scene's structure stays; what a
// handler changes in the middle of a walk must still be seen by the rest of that walk.
TEST(World, ChangesMadeDuringAWalkReachTheRestOfItAfterStillFrames) {
  HeadlessWorld hw;
  std::vector<std::string> j;
  auto make = [&](Node* parent, const char* name) { return journaled(hw, j, parent, name); };
  Probe* a = make(nullptr, "a");
  make(nullptr, "b");
  make(nullptr, "c");
  make(nullptr, "d");
  Probe* e = make(nullptr, "e");
  Node* shelf = hw.world().createNode("shelf");
  shelf->setActive(false);
  Node* b = hw.world().find("b");
  Node* c = hw.world().find("c");
  Node* d = hw.world().find("d");
  // Several frames with nothing changing, so the list is the kept one.
  hw.step(4);
  auto phase = [&](const char* what) {
    std::vector<std::string> out;
    for (const auto& s : j)
      if (s.ends_with(what)) out.push_back(s.substr(0, s.find(':')));
    return out;
  };

  // In a's update: b switched off, c destroyed, d moved under the inactive shelf.
  a->onUpdate = [&] {
    b->setActive(false);
    c->destroy();
    d->setParent(shelf);
  };
  j.clear();
  hw.step();
  EXPECT_EQ(phase(":update"), (std::vector<std::string>{"a", "e"}));
  EXPECT_EQ(phase(":late"), (std::vector<std::string>{"a", "e"}));

  // Switched on during a walk: not in this frame's list, updated from the next one.
  a->onUpdate = [&] { b->setActive(true); };
  j.clear();
  hw.step();
  EXPECT_EQ(phase(":update"), (std::vector<std::string>{"a", "e"}));
  EXPECT_EQ(phase(":late"), (std::vector<std::string>{"a", "b", "e"}));
  // Off and back on in one handler: b still gets its update in that frame.
  a->onUpdate = [&] {
    b->setActive(false);
    b->setActive(true);
  };
  j.clear();
  hw.step();
  EXPECT_EQ(phase(":update"), (std::vector<std::string>{"a", "b", "e"}));
  a->onUpdate = nullptr;

  // Switched off in a late update: the components after it get no late update, and the wake
  // the host is told leaves them out.
  struct Due : scene::Component {
    double at = 0;
    double nextWake() const override { return at; }
  };
  Due* due = hw.world().find("e")->addComponent<Due>();
  hw.step(2);
  due->at = hw.world().time() + 5;
  hw.step();
  (void)hw.world().nextWake();
  hw.step();
  EXPECT_NEAR(hw.world().nextWake(), due->at, 1e-9);
  e->onUpdate = nullptr;
  struct Switch : scene::Component {
    Node* target = nullptr;
    void lateUpdate() override {
      if (target) target->setActive(false);
      target = nullptr;
    }
    double nextWake() const override { return target ? 0 : kNever; }
  };
  Switch* sw = hw.world().find("a")->addComponent<Switch>();
  hw.step();
  sw->target = hw.world().find("e");
  j.clear();
  hw.step();
  EXPECT_EQ(phase(":late"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(hw.world().nextWake(), scene::Component::kNever);
}

TEST(World, NamedHandlersReceiveTheCallersOwnTableAndUnknownNamesAreLogged) {
  HeadlessWorld hw;
  Node* n = hw.world().createNode("n");
  Probe* p = n->addComponent<Probe>();
  auto table = scene::makeParams({{"k", 1}});
  EXPECT_EQ(n->call("ping", table), 1);
  EXPECT_EQ(p->lastParams.get(), table.get());  // shared, not copied
  EXPECT_EQ(n->call("poke", table), 1);
  EXPECT_EQ(p->pokes, 1);
  LogCapture log;
  EXPECT_EQ(n->call("nope"), 0);
  EXPECT_TRUE(log.contains("nope"));
}

// Pairs of handler names of one length that differ only in their last letter.
const std::vector<std::pair<std::string, std::string>>& namePairs() {
  static const auto pairs = [] {
    std::vector<std::pair<std::string, std::string>> v;
    for (size_t length : {4u, 16u, 63u, 64u, 65u, 200u})
      v.emplace_back(std::string(length - 1, 'n') + 'A', std::string(length - 1, 'n') + 'B');
    return v;
  }();
  return pairs;
}

// Answers every name of namePairs(); on an A it may overwrite the caller's string with the B.
class Renamer : public scene::Component {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string tag;
  std::string* overwrite = nullptr;
  std::string replacement;
  void gotA() {
    journal->push_back(tag + ":A");
    if (overwrite) *overwrite = replacement;
  }
  void gotB() { journal->push_back(tag + ":B"); }
  const scene::HandlerTable* handlers() const override {
    const auto& p = namePairs();
    auto a = [](const std::string& name) { return scene::handler<&Renamer::gotA>(name); };
    auto b = [](const std::string& name) { return scene::handler<&Renamer::gotB>(name); };
    static const scene::HandlerTable table(
        nullptr, {a(p[0].first), b(p[0].second), a(p[1].first), b(p[1].second), a(p[2].first),
                  b(p[2].second), a(p[3].first), b(p[3].second), a(p[4].first), b(p[4].second),
                  a(p[5].first), b(p[5].second)});
    return &table;
  }
};

// A handler that rewrites the string the caller named it from (a display object switching its
// handler) does not change which handler the node's later components get, whatever its length.
TEST(World, ACallKeepsItsNameWhenAHandlerOverwritesTheCallersString) {
  for (const auto& [a, b] : namePairs()) {
    HeadlessWorld hw;
    Node* n = hw.world().createNode("n");
    std::vector<std::string> j;
    std::string name = a;
    Renamer* first = n->addComponent<Renamer>();
    Renamer* second = n->addComponent<Renamer>();
    first->journal = second->journal = &j;
    first->tag = "1";
    second->tag = "2";
    first->overwrite = &name;
    first->replacement = b;
    EXPECT_EQ(n->call(name), 2) << a.size();
    EXPECT_EQ(name, b);
    EXPECT_EQ(j, (std::vector<std::string>{"1:A", "2:A"})) << a.size();
    // And the string as it now reads is the other handler.
    j.clear();
    first->overwrite = nullptr;
    EXPECT_EQ(n->call(name), 2) << a.size();
    EXPECT_EQ(j, (std::vector<std::string>{"1:B", "2:B"})) << a.size();
  }
}

TEST(World, TemplatesBuildSubtreesUnderTheirParent) {
  HeadlessWorld hw;
  hw.world().registerTemplate("pair", [](scene::World& w, Node& parent) {
    Node* root = w.createNode("pair", &parent);
    root->createChild("left")->addComponent<Probe>();
    root->createChild("right");
    return root;
  });
  Node* holder = hw.world().createNode("holder");
  Node* made = hw.world().instantiate("pair", holder);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->parent(), holder);
  EXPECT_NE(hw.find("holder/pair/left"), nullptr);
  EXPECT_NE(hw.findDeep("right"), nullptr);
  LogCapture log;
  EXPECT_EQ(hw.world().instantiate("missing"), nullptr);
  EXPECT_TRUE(log.contains("missing"));
}

TEST(World, TransformsComposeThroughParents) {
  HeadlessWorld hw;
  Node* parent = hw.world().createNode("p");
  parent->setLocalPosition({1, 2, 0});
  parent->setLocalRotation(90);
  parent->setLocalScale({2, 2, 1});
  Node* child = parent->createChild("c");
  child->setLocalPosition({1, 0, 0});
  const scene::Vec3 w = child->position();
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 4, 1e-5);
  EXPECT_FLOAT_EQ(child->rotation(), 90);
  child->setPosition({0, 0, 5});
  const scene::Vec3 back = child->position();
  EXPECT_NEAR(back.x, 0, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
  EXPECT_NEAR(back.z, 5, 1e-5);
  // Re-parenting keeps the world transform.
  child->setParent(nullptr);
  EXPECT_NEAR(child->position().x, 0, 1e-5);
  EXPECT_NEAR(child->lossyScale().x, 2, 1e-5);
  EXPECT_NEAR(child->rotation(), 90, 1e-4);
}

TEST(World, PointerGoesToTheNearestHitAreaAndStaysWithThePressedNode) {
  HeadlessWorld hw;
  std::vector<std::string> j;
  auto make = [&](const char* name, float z) {
    Node* n = hw.world().createNode(name);
    n->setPosition({0, 0, z});
    n->addHitArea().size = {1, 1};
    Probe* p = n->addComponent<Probe>();
    p->journal = &j;
    p->tag = name;
    return n;
  };
  make("far", 1);
  Node* near = make("near", -1);
  hw.step();
  j.clear();
  hw.press({240, 400});
  hw.step();
  hw.drag({400, 700});  // dragging off the node still goes to it
  hw.step();
  hw.release({400, 700});
  hw.step();
  std::vector<std::string> pointer;
  for (auto& s : j)
    if (s.ends_with("down") || s.ends_with("drag") || s.ends_with("up")) pointer.push_back(s);
  EXPECT_EQ(pointer, (std::vector<std::string>{"near:down", "near:drag", "near:drag", "near:up"}));
  // A disabled hit area gets nothing; the next one under the pointer does.
  near->setHitAreaEnabled(false);
  j.clear();
  hw.tap({240, 400});
  EXPECT_NE(std::find(j.begin(), j.end(), "far:down"), j.end());
  EXPECT_EQ(std::find(j.begin(), j.end(), "near:down"), j.end());
}

TEST(World, RevisionMovesOnlyOnVisibleChange) {
  HeadlessWorld hw;
  Node* n = hw.world().createNode("n");
  hw.step();
  const uint64_t r = hw.world().revision();
  hw.step(3);
  EXPECT_EQ(hw.world().revision(), r);
  n->setLocalPosition({1, 0, 0});
  EXPECT_GT(hw.world().revision(), r);
  const uint64_t r2 = hw.world().revision();
  n->setLocalPosition({1, 0, 0});  // same value
  n->addDrawable().setColor({1, 0, 0, 1});
  EXPECT_GT(hw.world().revision(), r2);
}

TEST(World, QuitAndFocusReachEveryComponent) {
  HeadlessWorld hw;
  std::vector<std::string> j;
  Node* a = hw.world().createNode("a");
  Node* b = a->createChild("b");
  b->setActive(false);
  for (Node* n : {a, b}) {
    Probe* p = n->addComponent<Probe>();
    p->journal = &j;
    p->tag = n->name();
  }
  hw.world().focus(false);
  hw.world().quit();
  EXPECT_EQ(j, (std::vector<std::string>{"a:blur", "b:blur", "a:quit", "b:quit"}));
}

TEST(World, SeededRandomSourceRepeatsAndStaysInRange) {
  scene::Random a(42), b(42);
  for (int i = 0; i < 200; ++i) {
    const int v = a.range(0, 10);
    EXPECT_EQ(v, b.range(0, 10));
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
  }
  EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace
