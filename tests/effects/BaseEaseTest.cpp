/*
 * Checks the easing functions against their end points, against values worked out by hand and
 * through lookup by name. One table pairs each curve with its name; the end-point test and the
 * catalog test both walk it, while the mid-value test has its own table of single points. Curves
 * take a start, an end and a progress value, and float results are mostly compared through one
 * helper with a scaled tolerance. The punch function takes an amplitude instead of a range, so it
 * stands outside the table and has its own test.
 */
#include "effects/BaseEase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The name serves as the lookup key in the catalog test, so it must match the catalog's spelling
// exactly, and it also labels failures.
struct Curve {
  const char* name;
  scene::EaseFn fn;
};

// Built on the first call and shared afterwards. A curve added to the catalog gets its end-point
// and lookup checks only once it is listed here too.
const std::vector<Curve>& allCurves() {
  static const std::vector<Curve> curves = {
      {"linear", &BaseEase::linear},
      {"clerp", &BaseEase::clerp},
      {"spring", &BaseEase::spring},
      {"easeInQuad", &BaseEase::easeInQuad},
      {"easeOutQuad", &BaseEase::easeOutQuad},
      {"easeInOutQuad", &BaseEase::easeInOutQuad},
      {"easeInCubic", &BaseEase::easeInCubic},
      {"easeOutCubic", &BaseEase::easeOutCubic},
      {"easeInOutCubic", &BaseEase::easeInOutCubic},
      {"easeInQuart", &BaseEase::easeInQuart},
      {"easeOutQuart", &BaseEase::easeOutQuart},
      {"easeInOutQuart", &BaseEase::easeInOutQuart},
      {"easeInQuint", &BaseEase::easeInQuint},
      {"easeOutQuint", &BaseEase::easeOutQuint},
      {"easeInOutQuint", &BaseEase::easeInOutQuint},
      {"easeInSine", &BaseEase::easeInSine},
      {"easeOutSine", &BaseEase::easeOutSine},
      {"easeInOutSine", &BaseEase::easeInOutSine},
      {"easeInExpo", &BaseEase::easeInExpo},
      {"easeOutExpo", &BaseEase::easeOutExpo},
      {"easeInOutExpo", &BaseEase::easeInOutExpo},
      {"easeInCirc", &BaseEase::easeInCirc},
      {"easeOutCirc", &BaseEase::easeOutCirc},
      {"easeInOutCirc", &BaseEase::easeInOutCirc},
      {"easeInBounce", &BaseEase::easeInBounce},
      {"easeOutBounce", &BaseEase::easeOutBounce},
      {"easeInOutBounce", &BaseEase::easeInOutBounce},
      {"easeInBack", &BaseEase::easeInBack},
      {"easeOutBack", &BaseEase::easeOutBack},
      {"easeInOutBack", &BaseEase::easeInOutBack},
      {"easeInElastic", &BaseEase::easeInElastic},
      {"easeOutElastic", &BaseEase::easeOutElastic},
      {"easeInOutElastic", &BaseEase::easeInOutElastic},
  };
  return curves;
}

// Comparing through string_view compares the characters; two const char pointers would compare
// addresses.
bool named(const Curve& c, std::string_view n) {
  return n == c.name;
}

void expectClose(float expected, float actual, const std::string& what) {
  const float tol = 2e-5f * std::max(1.0f, std::fabs(expected));
  EXPECT_NEAR(expected, actual, tol) << what;
}

TEST(BaseEase, CurvesRunFromStartToEnd) {
  // One range starts at zero, one crosses it and one falls, so a curve that ignores start or
  // assumes a rising range is caught. The spans are 1, 8 and 60, all under half a turn, so clerp
  // behaves like a plain interpolation here.
  const std::pair<float, float> ranges[] = {{0.0f, 1.0f}, {-3.0f, 5.0f}, {100.0f, 40.0f}};
  for (const Curve& c : allCurves()) {
    for (auto [start, end] : ranges) {
      const std::string what =
          std::string(c.name) + " " + std::to_string(start) + ".." + std::to_string(end);
      // The In exponentials start a little way along (2^-10 of it for easeInExpo).
      if (!named(c, "easeInExpo") && !named(c, "easeInOutExpo"))
        expectClose(start, c.fn(start, end, 0.0f), what + " at 0");
      // ...and the Out ones stop short: by 2^-10 (Out) or half that (InOut).
      const float shortBy = named(c, "easeOutExpo")     ? 1.0f / 1024.0f
                            : named(c, "easeInOutExpo") ? 1.0f / 2048.0f
                                                        : 0.0f;
      // The shortfall is a share of the range and keeps its sign. For easeOutExpo, -3 to 5 ends at
      // 5 - 8 / 1024 = 4.9921875, and 100 to 40 ends at 40 + 60 / 1024 = 40.0586. Both gaps are
      // far wider than the tolerance, so the exception is really tested.
      const float expectedEnd = end - (end - start) * shortBy;
      expectClose(expectedEnd, c.fn(start, end, 1.0f), what + " at 1");
    }
  }
}

struct MidCase {
  scene::EaseFn fn;
  float start, end, value, expected;
  const char* label;
};

// Expected values worked out by hand from the curve definitions. Bounce parabolas are
// (2.75 * w)^2 since 7.5625 = 2.75^2; the elastic angles reduce to pi/6 or 5pi/6.
const MidCase kMidCases[] = {
    {&BaseEase::easeInExpo, 0, 100, 0.0f, 100.0f / 1024.0f, "easeInExpo at 0"},
    {&BaseEase::easeOutBack, 0, 1, 0.5f, 1.0f + 0.25f * 0.35079f, "easeOutBack overshoot"},
    {&BaseEase::easeInBack, 0, 1, 0.5f, -0.25f * 0.35079f, "easeInBack undershoot"},
    {&BaseEase::linear, 0, 10, 1.5f, 10.0f, "linear clamps high"},
    {&BaseEase::linear, 0, 10, -0.5f, 0.0f, "linear clamps low"},
    {&BaseEase::linear, 2, 6, 0.25f, 3.0f, "linear"},
    {&BaseEase::spring, 0, 1, 0.5f, 1.0510158f, "spring mid"},
    {&BaseEase::spring, 0, 1, 2.0f, 1.0f, "spring clamps"},
    {&BaseEase::easeInQuad, 10, 30, 0.5f, 10.0f + 20.0f * 0.25f, "easeInQuad"},
    {&BaseEase::easeOutQuad, 10, 30, 0.5f, 10.0f + 20.0f * 0.75f, "easeOutQuad"},
    {&BaseEase::easeInCubic, 0, 1, 0.5f, 0.125f, "easeInCubic"},
    {&BaseEase::easeOutCubic, 0, 1, 0.5f, 0.875f, "easeOutCubic"},
    {&BaseEase::easeInQuart, 0, 1, 0.5f, 0.0625f, "easeInQuart"},
    {&BaseEase::easeOutQuart, 0, 1, 0.5f, 0.9375f, "easeOutQuart"},
    {&BaseEase::easeInQuint, 0, 1, 0.5f, 0.03125f, "easeInQuint"},
    {&BaseEase::easeOutQuint, 0, 1, 0.5f, 0.96875f, "easeOutQuint"},
    {&BaseEase::easeInSine, 0, 1, 0.5f, 1.0f - 0.70710678f, "easeInSine"},
    {&BaseEase::easeOutSine, 0, 1, 0.5f, 0.70710678f, "easeOutSine"},
    {&BaseEase::easeInExpo, 0, 1, 0.5f, 1.0f / 32.0f, "easeInExpo"},
    {&BaseEase::easeOutExpo, 0, 1, 0.5f, 1.0f - 1.0f / 32.0f, "easeOutExpo"},
    {&BaseEase::easeInCirc, 0, 1, 0.5f, 1.0f - 0.8660254f, "easeInCirc"},
    {&BaseEase::easeOutCirc, 0, 1, 0.5f, 0.8660254f, "easeOutCirc"},
    {&BaseEase::easeOutElastic, 0, 1, 0.5f, 1.0f + 0.5f / 32.0f, "easeOutElastic"},
    {&BaseEase::easeInElastic, 0, 1, 0.5f, -0.5f / 32.0f, "easeInElastic"},
    // One value in each bounce branch.
    {&BaseEase::easeOutBounce, 0, 1, 0.2f, 0.3025f, "bounce branch 1"},
    {&BaseEase::easeOutBounce, 0, 1, 0.6f, 0.0225f + 0.75f, "bounce branch 2"},
    {&BaseEase::easeOutBounce, 0, 1, 0.38f, 0.207025f + 0.75f, "bounce branch 2 low edge"},
    {&BaseEase::easeOutBounce, 0, 1, 0.75f, 0.03515625f + 0.9375f, "bounce branch 3 low edge"},
    {&BaseEase::easeOutBounce, 0, 1, 0.85f, 0.00765625f + 0.9375f, "bounce branch 3"},
    {&BaseEase::easeOutBounce, 0, 1, 0.95f, 0.00015625f + 0.984375f, "bounce branch 4"},
    {&BaseEase::easeOutBounce, 10, 30, 0.2f, 10.0f + 20.0f * 0.3025f, "bounce scaled"},
    {&BaseEase::easeInBounce, 0, 1, 0.5f, 1.0f - 0.765625f, "easeInBounce"},
    // InOut curves either side of the half-way point.
    {&BaseEase::easeInOutQuad, 0, 1, 0.25f, 0.125f, "InOutQuad low"},
    {&BaseEase::easeInOutQuad, 0, 1, 0.75f, 0.875f, "InOutQuad high"},
    {&BaseEase::easeInOutCubic, 0, 1, 0.25f, 0.0625f, "InOutCubic low"},
    {&BaseEase::easeInOutCubic, 0, 1, 0.75f, 0.9375f, "InOutCubic high"},
    {&BaseEase::easeInOutQuart, 0, 1, 0.25f, 0.03125f, "InOutQuart low"},
    {&BaseEase::easeInOutQuart, 0, 1, 0.75f, 0.96875f, "InOutQuart high"},
    {&BaseEase::easeInOutQuint, 0, 1, 0.25f, 0.015625f, "InOutQuint low"},
    {&BaseEase::easeInOutQuint, 0, 1, 0.75f, 0.984375f, "InOutQuint high"},
    {&BaseEase::easeInOutSine, 0, 1, 0.25f, (1.0f - 0.70710678f) / 2.0f, "InOutSine low"},
    {&BaseEase::easeInOutSine, 0, 1, 0.75f, (1.0f + 0.70710678f) / 2.0f, "InOutSine high"},
    {&BaseEase::easeInOutExpo, 0, 1, 0.25f, 1.0f / 64.0f, "InOutExpo low"},
    {&BaseEase::easeInOutExpo, 0, 1, 0.75f, 1.0f - 1.0f / 64.0f, "InOutExpo high"},
    {&BaseEase::easeInOutCirc, 0, 1, 0.25f, (1.0f - 0.8660254f) / 2.0f, "InOutCirc low"},
    {&BaseEase::easeInOutCirc, 0, 1, 0.75f, (1.0f + 0.8660254f) / 2.0f, "InOutCirc high"},
    {&BaseEase::easeInOutBack, 0, 1, 0.25f, -0.25f * 0.7974547f / 2.0f, "InOutBack low"},
    {&BaseEase::easeInOutBack, 0, 1, 0.75f, 1.0f + 0.25f * 0.7974547f / 2.0f, "InOutBack high"},
    {&BaseEase::easeInOutBounce, 0, 1, 0.25f, (1.0f - 0.765625f) / 2.0f, "InOutBounce low"},
    {&BaseEase::easeInOutBounce, 0, 1, 0.75f, 0.5f + 0.765625f / 2.0f, "InOutBounce high"},
    {&BaseEase::easeInOutElastic, 0, 1, 0.25f, -0.25f / 32.0f, "InOutElastic low"},
    {&BaseEase::easeInOutElastic, 0, 1, 0.75f, 1.0f + 0.25f / 32.0f, "InOutElastic high"},
};

// Some rows pass values outside 0 to 1, which linear and spring must clamp; the rows say nothing
// about the other curves there.
TEST(BaseEase, MidValuesMatchHandComputation) {
  for (const MidCase& c : kMidCases)
    expectClose(c.expected, c.fn(c.start, c.end, c.value), c.label);
}

TEST(BaseEase, ClerpTakesTheShorterWayRound) {
  // The plain difference is -340, so 360 is added to make it 20, and half of that gives 350 + 10 =
  // 360. The result is not wrapped back to 0, so callers can get angles outside the range of their
  // inputs.
  EXPECT_FLOAT_EQ(360.0f, BaseEase::clerp(350.0f, 10.0f, 0.5f));  // through 360, not 180
  EXPECT_FLOAT_EQ(0.0f, BaseEase::clerp(10.0f, 350.0f, 0.5f));
  // The ends are only 40 apart, so no turn is added and the result is the ordinary midpoint.
  EXPECT_FLOAT_EQ(100.0f, BaseEase::clerp(80.0f, 120.0f, 0.5f));
}

TEST(BaseEase, ElasticEndsAreExact) {
  // Exact endpoints, not the formula's near-miss.
  EXPECT_EQ(3.0f, BaseEase::easeInElastic(3.0f, 7.1f, 0.0f));
  // Compared with EXPECT_EQ on purpose: 7.1 has no exact float form, so start plus the difference
  // may round to a neighbour of end. The curve must hand back end itself.
  EXPECT_EQ(7.1f, BaseEase::easeInElastic(3.0f, 7.1f, 1.0f));
  EXPECT_EQ(3.0f, BaseEase::easeOutElastic(3.0f, 7.1f, 0.0f));
  EXPECT_EQ(7.1f, BaseEase::easeOutElastic(3.0f, 7.1f, 1.0f));
  EXPECT_EQ(3.0f, BaseEase::easeInOutElastic(3.0f, 7.1f, 0.0f));
  EXPECT_EQ(7.1f, BaseEase::easeInOutElastic(3.0f, 7.1f, 1.0f));
}

TEST(BaseEase, PunchVanishesAtTheEndsAndPeaksInBetween) {
  EXPECT_EQ(0.0f, BaseEase::punch(1.0f, 0.0f));
  // The oscillation alone would not reach zero here. With a period of 0.3, value 1 is three and a
  // third turns, where the sine is about 0.866, and the decay 2^-10 leaves roughly 0.00085. An
  // exact 0 therefore needs the end handled separately.
  EXPECT_EQ(0.0f, BaseEase::punch(1.0f, 1.0f));
  // value 0.075 is a quarter period: sin = 1, decay 2^-0.75.
  expectClose(1.1892071f, BaseEase::punch(2.0f, 0.075f), "punch quarter period");
}

TEST(BaseEaseCatalog, FindsEveryCurveByName) {
  const BaseEaseCatalog& catalog = BaseEaseCatalog::instance();
  // Comparing function pointers shows that each name leads to its own curve, not merely to some
  // curve. The name is streamed so that a failure tells which entry is wrong.
  for (const Curve& c : allCurves()) EXPECT_EQ(c.fn, catalog.find(c.name)) << c.name;
  EXPECT_EQ(&catalog, &BaseEaseCatalog::instance());
}

TEST(BaseEaseCatalog, UnknownNamesGiveNull) {
  const scene::EaseCatalog& catalog = BaseEaseCatalog::instance();
  // The lookup is case-sensitive and takes whole names, so a lower-case spelling and one with an
  // extra letter both fail. The names "a" and "zzz" sort before and after every name in the curve
  // table, which covers both ends of an ordered search. The function punch exists but does not
  // have the signature of an easing curve.
  for (const char* name : {"", "punch", "easeoutback", "easeOutBackX", "zzz", "a"})
    EXPECT_EQ(nullptr, catalog.find(name)) << '"' << name << '"';
}

}  // namespace
