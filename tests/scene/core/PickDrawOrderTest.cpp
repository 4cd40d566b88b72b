#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scene/core/World.h"
#include "scene/host/TestDriver.h"
#include "support/Probe.h"

using scene::HeadlessWorld;
using scene::Node;

namespace {

// One overlapping hit area: its parent (an index into the earlier ones, or -1), how it is drawn,
// its depth and whether its hit area is on.
struct Area {
  const char* name;
  int parent = -1;
  const char* layer = "Default";
  int order = 0;
  float z = 0;
  bool enabled = true;
};

struct TieCase {
  const char* name;
  std::vector<Area> areas;  // in tree order
  const char* winner;
};

void PrintTo(const TieCase& c, std::ostream* os) {
  *os << c.name;
}

class PickingAtEqualDepth : public ::testing::TestWithParam<TieCase> {};

// Overlapping buttons built at one depth: the one drawn on top takes the whole press, so a
// button under another never hears it.
TEST_P(PickingAtEqualDepth, TheAreaDrawnOnTopTakesDownDragAndUp) {
  const TieCase& c = GetParam();
  HeadlessWorld hw;
  hw.world().setSortingLayers({"Default", "Board", "UI"});
  std::vector<std::string> j;
  std::vector<Node*> nodes;
  for (const Area& a : c.areas) {
    Node* parent = a.parent < 0 ? nullptr : nodes[static_cast<size_t>(a.parent)];
    Node* n = parent ? parent->createChild(a.name) : hw.world().createNode(a.name);
    n->setPosition({0, 0, a.z});
    scene::Drawable& d = n->addDrawable();
    d.setSortingLayer(a.layer);
    d.setOrderInLayer(a.order);
    n->addHitArea().size = {1, 1};
    n->setHitAreaEnabled(a.enabled);
    Probe* p = n->addComponent<Probe>();
    p->journal = &j;
    p->tag = a.name;
    nodes.push_back(n);
  }
  hw.step();
  j.clear();

  const scene::Vec2 centre{240, 400};
  EXPECT_EQ(hw.world().pick(hw.designToScreen(centre))->name(), c.winner);
  hw.press(centre);
  hw.step();
  hw.drag({60, 90});  // off every area: the pressed one keeps the pointer
  hw.step();
  hw.release({60, 90});
  hw.step();
  std::vector<std::string> pointer;
  for (const std::string& s : j)
    if (s.ends_with(":down") || s.ends_with(":drag") || s.ends_with(":up")) pointer.push_back(s);
  const std::string w = c.winner;
  EXPECT_EQ(pointer, (std::vector<std::string>{w + ":down", w + ":drag", w + ":drag", w + ":up"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ties, PickingAtEqualDepth,
    ::testing::Values(
        TieCase{"laterSibling", {{"first"}, {"second"}}, "second"},
        TieCase{"childOverItsParent", {{"parent"}, {"child", 0}}, "child"},
        TieCase{"laterRootOverAnEarlierChild", {{"parent"}, {"child", 0}, {"after"}}, "after"},
        TieCase{"higherLayerEarlierInTree",
                {{"ui", -1, "UI"}, {"board", -1, "Board"}, {"plain"}},
                "ui"},
        TieCase{"higherOrderEarlierInTree",
                {{"five", -1, "Default", 5}, {"one", -1, "Default", 1}},
                "five"},
        TieCase{
            "layerBeforeOrder", {{"uiLow", -1, "UI", -3}, {"boardHigh", -1, "Board", 9}}, "uiLow"},
        TieCase{"equalKeysFallBackToTree",
                {{"a", -1, "Board", 2}, {"b", -1, "Board", 2}, {"plainHigh", -1, "Default", 10}},
                "b"},
        // The top one is off: the next drawn below it, not the bottom one.
        TieCase{"topDisabled",
                {{"ui", -1, "UI", 0, 0, false}, {"board", -1, "Board"}, {"plain"}},
                "board"},
        // Depth still comes first: nearer beats drawn later.
        TieCase{"nearerBeatsHigherLayer",
                {{"uiFar", -1, "UI", 0, 1}, {"plainNear", -1, "Default", 0, -1}},
                "plainNear"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The drawing order is kept from frame to frame; every change that decides it must show in the
// very next list, and a frame of plain moves must leave it as it was.
TEST(DrawOrder, EveryChangeThatDecidesTheOrderShowsInTheNextList) {
  HeadlessWorld hw;
  scene::World& w = hw.world();
  w.setSortingLayers({"Default", "UI"});
  auto make = [&](Node* parent, const char* name) {
    Node* n = parent ? parent->createChild(name) : w.createNode(name);
    n->addDrawable();
    return n;
  };
  Node* a = make(nullptr, "a");
  Node* b = make(nullptr, "b");
  Node* c = make(b, "c");
  auto order = [&] {
    std::vector<Node*> list;
    w.collectDrawList(list);
    std::string names;
    for (const Node* n : list) names += n->name();
    return names;
  };
  EXPECT_EQ(order(), "abc");
  a->setPosition({3, 4, 0});
  c->setLocalRotation(30);
  EXPECT_EQ(order(), "abc") << "moves in the plane";
  a->drawable()->setOrderInLayer(1);
  EXPECT_EQ(order(), "bca") << "order in layer";
  a->drawable()->setOrderInLayer(0);
  c->drawable()->setSortingLayer("UI");
  b->drawable()->setSortingLayer("UI");
  EXPECT_EQ(order(), "abc") << "layer";
  b->drawable()->setSortingLayer("Default");
  EXPECT_EQ(order(), "abc");
  c->drawable()->setSortingLayer("Default");
  a->setLocalPosition({3, 4, -1});
  EXPECT_EQ(order(), "bca") << "depth: nearer drawn later";
  a->setLocalPosition({3, 4, 1.5f});
  c->setLocalPosition({0, 0, 1});
  EXPECT_EQ(order(), "acb") << "far first";
  b->setLocalScale({1, 1, 2});
  EXPECT_EQ(order(), "cab") << "a parent's depth scale moves its child's depth";
  a->setLocalPosition({3, 4, 0});
  c->setLocalPosition({0, 0, 0});
  b->setLocalScale({1, 1, 1});
  EXPECT_EQ(order(), "abc");
  b->drawable()->setEnabled(false);
  EXPECT_EQ(order(), "ac") << "drawable off";
  b->drawable()->setEnabled(true);
  b->setActive(false);
  EXPECT_EQ(order(), "a") << "inactive subtree";
  b->setActive(true);
  c->setParent(a);
  EXPECT_EQ(order(), "acb") << "reparented";
  Node* d = make(a, "d");
  EXPECT_EQ(order(), "acdb") << "new node";
  w.setSortingLayers({"UI", "Default"});
  d->drawable()->setSortingLayer("UI");
  EXPECT_EQ(order(), "dacb") << "layers reordered";
  c->destroy();
  EXPECT_EQ(order(), "dab") << "destroyed";
  hw.step();
  EXPECT_EQ(order(), "dab");
  Node* plain = w.createNode("e");
  EXPECT_EQ(order(), "dab");
  plain->addDrawable();
  EXPECT_EQ(order(), "dabe") << "drawable added";
}

}  // namespace
