#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scene/Probe.h"
#include "scene/TestDriver.h"
#include "scene/World.h"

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

}  // namespace
