// The level checker on level files: each rule it applies refuses a file the game cannot use
// (the square rules one by one are in the editor's LevelRulesTest), and a good file passes with
// its facts counted.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/LevelChecker.h"

namespace {

struct Square {
  int b = 0;
  int c = -1;
};

// 64 squares: a plain board with one row of single bricks, changed by `edit` (row, column).
std::string levelFile(const std::function<void(int, int, Square&)>& edit = {}, int squares = 64) {
  std::string out = "<cells>";
  for (int k = 0; k < squares; ++k) {
    Square s;
    if (k / 8 == 7) s.b = 1;
    if (edit) edit(k / 8, k % 8, s);
    out += "<cl b=\"" + std::to_string(s.b) + "\" c=\"" + std::to_string(s.c) + "\"/>";
  }
  return out + "</cells>";
}

// The first square's brick value is not a number.
std::string withoutIntegerBrick() {
  std::string text = levelFile();
  text.replace(text.find("b=\"0\""), 5, "b=\"x\"");
  return text;
}

struct Case {
  const char* name;
  std::string text;
  const char* refusal;  // part of the reason; null for a file the game can use
};

TEST(LevelChecker, EachRuleRefusesItsBadFileAndAGoodFilePasses) {
  const Case cases[] = {
      {"a good level", levelFile(), nullptr},
      {"a good level with holes and presets", levelFile([](int r, int c, Square& s) {
         if (r == 0 && c < 2) s.b = -1;
         if (r == 3 && c == 3) s.c = 2;
         if (r == 3 && c == 4) s.c = 21;
       }),
       nullptr},
      {"not XML", "<cells><cl b=\"0\" c=\"-1\"></cells", "not a level file"},
      {"63 cells", levelFile({}, 63), "only 63 cl elements"},
      {"a cell without an integer brick value", withoutIntegerBrick(), "cl 0 has no integer b"},
      {"a brick value no square can have (3)", levelFile([](int r, int c, Square& s) {
         if (r == 4 && c == 6) s.b = 3;
       }),
       "square 4,6 has brick value 3"},
      {"a preset on a hole", levelFile([](int r, int c, Square& s) {
         if (r == 0 && c == 7) {
           s.b = -1;
           s.c = 3;
         }
       }),
       "square 0,7 has a preset gem on a hole"},
      // Every square between holes: no gem has a neighbour to swap with.
      {"an unfillable board",
       levelFile([](int r, int c, Square& s) { s.b = (r + c) % 2 == 0 ? 1 : -1; }),
       "no fill with three distinct swaps"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LevelChecker::LevelFacts facts;
    const std::optional<std::string> why = LevelChecker::rejectReason(k.text, 1, &facts);
    if (k.refusal == nullptr) {
      EXPECT_FALSE(why.has_value()) << *why;
    } else if (!why) {
      ADD_FAILURE() << "taken";
    } else {
      EXPECT_NE(why->find(k.refusal), std::string::npos) << *why;
    }
  }
}

TEST(LevelChecker, AGoodFileHasItsFactsCounted) {
  LevelChecker::LevelFacts facts;
  const std::string text = levelFile([](int r, int c, Square& s) {
    if (r == 0 && c < 3) s.b = -1;
    if (r == 6 && c == 0) s.b = 2;
    if (r == 3 && c == 3) s.c = 5;
  });
  ASSERT_FALSE(LevelChecker::rejectReason(text, 1, &facts).has_value());
  EXPECT_EQ(facts.bricks, 8 + 2);
  EXPECT_EQ(facts.holes, 3);
  EXPECT_EQ(facts.presets, 1);
}

}  // namespace
