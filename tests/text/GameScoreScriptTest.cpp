#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/ChangeTweenNum.h"
#include "effects/SaleTweenNum.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "scene/host/TestDriver.h"
#include "support/LogCapture.h"
#include "support/Probe.h"
#include "text/GameScoreScript.h"
#include "text/Num.h"

using scene::Node;

namespace {

struct Shown {
  int digit;
  float offset;  // x from the display, engine units
};

// The members depend on their order: the world comes from hw, and page is made in that world. The
// constructor registers both prefab sets before it builds the display, because the tween template
// is looked up by name later.
struct DisplayScene {
  scene::HeadlessWorld hw;
  scene::World& w = hw.world();
  Node* page = w.createNode("page");
  GameScoreScript* g = nullptr;

  explicit DisplayScene(prefabs::NumberDisplayLook look) {
    prefabs::registerTextPrefabs(w);
    prefabs::registerEffectPrefabs(w);
    g = prefabs::makeNumberDisplay(w, *page, look);
    // Away from the origin, so pictures placed without regard to the display's own position would
    // give wrong offsets in shown().
    g->node().setPosition({0.4f, -1.5f, 0});
    g->init();
  }

  // What a player sees: for each position from the units up, the one picture on the display's
  // line; stops at the first position showing nothing. Fails on a position with two pictures.
  std::vector<Shown> shown() const {
    std::vector<Shown> out;
    const scene::Vec3 self = g->node().position();
    for (const auto& ref : g->NumList) {
      Num* n = ref.get();
      std::vector<Shown> here;
      for (size_t d = 0; d < n->NumberArray.size(); ++d) {
        const scene::Vec3 p = n->NumberArray[d]->position();
        // Each position owns one picture per digit value, and the index in the array is the digit.
        // A picture on the display's line counts as shown; the others have to be parked far above,
        // beyond y = 900.
        if (std::fabs(p.y - self.y) < 1e-4f)
          here.push_back({static_cast<int>(d), p.x - self.x});
        else
          EXPECT_GT(p.y, 900.0f) << "picture neither shown nor hidden";
      }
      EXPECT_LE(here.size(), 1u);
      // The flag has to agree with what the pictures show.
      EXPECT_EQ(n->visible, !here.empty());
      if (here.empty()) break;
      out.push_back(here[0]);
    }
    return out;
  }
  std::string digits() const {
    std::string s;
    // shown() lists the units first, so each digit goes in at the front: 5, 0, 1 becomes "105".
    for (const Shown& d : shown()) s.insert(s.begin(), static_cast<char>('0' + d.digit));
    return s;
  }
};

// With numWidth 0.5 neighbouring digits are half a unit apart, which is the step between the
// offsets in the table below.
prefabs::NumberDisplayLook look(int wei, const char* align = "center", bool showAll = false) {
  prefabs::NumberDisplayLook l;
  l.wei = wei;
  l.align = align;
  l.showAll = showAll;
  l.numWidth = 0.5f;
  return l;
}

// Both expectations describe the display after the last score. The digits read from left to right,
// the offsets from right to left.
struct LayoutCase {
  const char* name;
  prefabs::NumberDisplayLook look;
  std::vector<int> scores;  // set one after another
  std::string digits;
  std::vector<float> offsets;  // units first
};

class DigitLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DigitLayout, ShowsTheRightDigitsInTheRightPlaces) {
  const LayoutCase& c = GetParam();
  DisplayScene s(c.look);
  // The scores go into the same display, so pictures left over from an earlier value would show up
  // as wrong or doubled digits.
  for (int v : c.scores) s.g->setNumber(v);
  EXPECT_EQ(s.digits(), c.digits);
  const std::vector<Shown> got = s.shown();
  ASSERT_EQ(got.size(), c.offsets.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i].offset, c.offsets[i], 1e-5f) << i;
  // The score is kept whole even when the display is too narrow: "cutOff" shows 345 but still
  // holds 12345.
  EXPECT_EQ(s.g->crrrentScore, c.scores.back());
}

// Centred, n digits put the units at (n - 1) × 0.25, so four digits start at 0.75 and step down to
// -0.75. With "left" the leading digit is centred at 0.25, half a digit from the anchor, and the
// units move right as digits are added: 1.25 for three. With "right" the units stay at -0.25. A
// look with showAll fills up to wei digits with zeros.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DigitLayout,
    ::testing::Values(
        LayoutCase{"zero", look(6), {0}, "0", {0}},
        LayoutCase{"three", look(6), {105}, "105", {0.5f, 0, -0.5f}},
        LayoutCase{"four", look(6), {1050}, "1050", {0.75f, 0.25f, -0.25f, -0.75f}},
        LayoutCase{"downResets", look(6), {1050, 7}, "7", {0}},
        LayoutCase{"upKeepsInnerZero", look(6), {100, 105}, "105", {0.5f, 0, -0.5f}},
        LayoutCase{"downToRoundNumber", look(6), {105, 100}, "100", {0.5f, 0, -0.5f}},
        LayoutCase{"upAcrossZeros", look(6), {5, 10005}, "10005", {1, 0.5f, 0, -0.5f, -1}},
        LayoutCase{"upToTen", look(6), {9, 10}, "10", {0.25f, -0.25f}},
        LayoutCase{"padded", look(3, "center", true), {7}, "007", {0.5f, 0, -0.5f}},
        LayoutCase{"paddedDown", look(3, "center", true), {345, 7}, "007", {0.5f, 0, -0.5f}},
        LayoutCase{"cutOff", look(3), {12345}, "345", {0.5f, 0, -0.5f}},
        LayoutCase{"left", look(6, "left"), {123}, "123", {1.25f, 0.75f, 0.25f}},
        LayoutCase{"right", look(6, "right"), {123}, "123", {-0.25f, -0.75f, -1.25f}},
        LayoutCase{"leftGrowsRight", look(6, "left"), {7, 42}, "42", {0.75f, 0.25f}},
        // Digits above the units come from the score in single precision: 16777219 is
        // 16777220 as a float, so the tens read 2.
        LayoutCase{"singlePrecision",
                   look(8),
                   {16777219},
                   "16777229",
                   {1.75f, 1.25f, 0.75f, 0.25f, -0.25f, -0.75f, -1.25f, -1.75f}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// Before a number is set, a display without showAll shows a single 0, and one with showAll shows a
// 0 in each of its four positions. Right-aligned, the fourth digit stands at -0.25 - 3 × 0.5 =
// -1.75.
TEST(GameScoreScript, InitialZeroShowsOnlyWithShowAll) {
  DisplayScene hidden(look(4));
  EXPECT_EQ(hidden.digits(), "0");
  DisplayScene padded(look(4, "right", true));
  EXPECT_EQ(padded.digits(), "0000");
  const auto got = padded.shown();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NEAR(got[3].offset, -1.75f, 1e-5f);
}

TEST(GameScoreScript, DigitsTakeTheLookScaleAndLayer) {
  prefabs::NumberDisplayLook l = look(3);
  l.name = "HighNum";
  l.sale = 0.5f;
  l.sortName = "GroundLayer";
  l.sortId = 4;
  DisplayScene s(l);
  // Position 0 is the units, and picture 3 in it is the digit 3, whose texture name is the look's
  // name plus the digit.
  Node* pic = s.g->NumList[0]->NumberArray[3].get();
  EXPECT_EQ(pic->drawable()->texture(), "art/digits/HighNum_3.png");
  EXPECT_FLOAT_EQ(pic->localScale().x, 0.5f);
  EXPECT_EQ(pic->drawable()->sortingLayer(), "GroundLayer");
  EXPECT_EQ(pic->drawable()->orderInLayer(), 4);
}

// The template is found, but its component is a plain NumEffect and not one of the tween types.
// The 40 must not reach the display, even after a second of frames. The log lines are matched
// exactly as spelled.
TEST(GameScoreScript, UnknownTweenNameLogsBothLinesAndChangesNothing) {
  prefabs::NumberDisplayLook l = look(4);
  l.effect = "Plain_link";
  DisplayScene s(l);
  s.w.registerTemplate("Plain_link", [](scene::World& w, Node& p) {
    Node* n = w.createNode("plain", &p);
    n->addComponent<NumEffect>();
    return n;
  });
  LogCapture log;
  s.g->TweenToNumber(40, scene::makeParams({{"addNum", 5}}));
  EXPECT_TRUE(log.contains("eroor=====init========================="));
  EXPECT_TRUE(log.contains("eroor=====cahnge========================="));
  s.hw.run(1.0);
  EXPECT_EQ(s.digits(), "0");
}

// The count runs from 30 to 30 + 20 = 50 and is looked at halfway, at 40. The callback is given as
// a name and a target object, and has to arrive exactly once.
TEST(GameScoreScript, CountingTweenAddsAndCallsBackByName) {
  DisplayScene s(look(6));
  s.g->setNumber(30);
  Node* board = s.w.createNode("board");
  auto* probe = board->addComponent<Probe>();
  s.g->TweenToNumber(20, scene::makeParams({{"addNum", 5},
                                            {"callback", std::string("poke")},
                                            {"callbackTarget", scene::ObjectRef(probe)}}));
  auto* tween = dynamic_cast<ChangeTweenNum*>(s.g->NumTween.get());
  ASSERT_NE(tween, nullptr);
  // The tween hangs directly under the display's node, which is why it goes when the display is
  // disposed.
  EXPECT_EQ(&tween->node().parent()->getComponent<GameScoreScript>()->node(), &s.g->node());
  s.hw.run(0.5);
  EXPECT_EQ(s.digits(), "40");  // still counting
  s.hw.run(1.0);
  EXPECT_EQ(s.digits(), "50");
  EXPECT_EQ(probe->pokes, 1);
  // A second tween call reuses the tween; the amount adds to what is shown.
  s.g->TweenToNumber(3, scene::makeParams({{"addNum", 5}}));
  // The amount 3 is smaller than addNum, and the count still has to stop on the exact sum, 53 and
  // not 55.
  EXPECT_EQ(s.g->NumTween.get(), tween);
  s.hw.run(1.0);
  EXPECT_EQ(s.digits(), "53");
}

// Unlike the counting tween, this one takes the number as the new value: 10 followed by 20 shows
// 20, not 30. It needs no parameters, and the digits are read before a single frame has run.
TEST(GameScoreScript, PulsingTweenShowsTheNewValueAtOnce) {
  prefabs::NumberDisplayLook l = look(4);
  l.effect = std::string(prefabs::kSaleTweenNumLink);
  DisplayScene s(l);
  s.g->setNumber(10);
  s.g->TweenToNumber(20, nullptr);
  EXPECT_EQ(s.digits(), "20");
  ASSERT_NE(dynamic_cast<SaleTweenNum*>(s.g->NumTween.get()), nullptr);
}

// The delay keeps the tween's routine waiting, so Dispose() meets one that has not finished. The
// counts are read two frames later.
TEST(GameScoreScript, DisposeTakesTheTweenAlongAndLeavesNoRoutine) {
  DisplayScene s(look(6));
  s.g->TweenToNumber(50, scene::makeParams({{"addNum", 5}, {"delay", 0.5f}}));
  EXPECT_EQ(s.w.routines().count(), 1u);
  s.g->Dispose();
  s.hw.step(2);
  EXPECT_EQ(s.w.routines().count(), 0u);
  EXPECT_EQ(s.page->childCount(), 0u);
}

}  // namespace
