#include "scene/core/Number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct FloatCase {
  std::string text;
  bool ok;
  double value;
};

// The forms the game's files and recordings hold, and the near misses a looser parser (strtod,
// stof) would take.
TEST(ParseNumber, FloatsTakeOnlyTheWholeDecimalText) {
  const FloatCase cases[] = {
      {"0", true, 0.0},      {"1.5", true, 1.5},    {"-2.25", true, -2.25}, {".5", true, 0.5},
      {"1e3", true, 1000.0}, {"3.", true, 3.0},     {"", false, 0},         {"-", false, 0},
      {"+1", false, 0},      {" 1", false, 0},      {"1 ", false, 0},       {"1.5x", false, 0},
      {"0x10", false, 0},    {"1e99999", false, 0}, {"abc", false, 0},
  };
  for (const auto& c : cases) {
    double d = -7;
    EXPECT_EQ(scene::parseNumber(c.text, d), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d, c.value) << c.text;
    }
    float f = -7;
    EXPECT_EQ(scene::parseNumber(c.text, f), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_FLOAT_EQ(f, static_cast<float>(c.value)) << c.text;
    }
  }
  float f = 0;
  EXPECT_FALSE(scene::parseNumber("1e39", f)) << "past float's range";
}

TEST(ParseNumber, IntegersTakeOnlyTheWholeTextInRange) {
  int i = 0;
  EXPECT_TRUE(scene::parseNumber("-42", i));
  EXPECT_EQ(i, -42);
  EXPECT_FALSE(scene::parseNumber("42 ", i));
  EXPECT_FALSE(scene::parseNumber("", i));
  EXPECT_FALSE(scene::parseNumber("99999999999", i));
  uint64_t u = 0;
  EXPECT_TRUE(scene::parseNumber("ff", u, 16));
  EXPECT_EQ(u, 255u);
  EXPECT_FALSE(scene::parseNumber("-1", u));
}

}  // namespace
