// The rules a level file is checked by, one broken at a time, as the level checker and the
// editor both see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LevelChecker.h"
#include "board/CellData.h"
#include "board/GameConfig.h"
#include "board/LevelFile.h"
#include "board/LevelRules.h"

namespace editor_test {
namespace {

constexpr int kSquares = 64;

std::vector<CellData> plain() {
  return std::vector<CellData>(kSquares, CellData(0, GameConfig::EMPTY));
}

struct Case {
  const char* name;
  std::vector<std::pair<int, CellData>> squares;  // square, value; on a plain board
  std::vector<int> flagged;                       // squares with a problem; -1: the level
  const char* first;                              // the checker's reason
};

class RuleCase : public ::testing::TestWithParam<Case> {};

TEST_P(RuleCase, EachRuleIsShownOnItsSquareAndRejectsTheFile) {
  const Case& c = GetParam();
  std::vector<CellData> board = plain();
  for (const auto& [k, d] : c.squares) board[static_cast<size_t>(k)] = d;
  const std::vector<LevelRules::Problem> problems =
      LevelRules::check(board, LevelRules::kDefaultSeed);
  std::vector<int> flagged;
  for (const LevelRules::Problem& p : problems) flagged.push_back(p.square);
  EXPECT_EQ(flagged, c.flagged);
  // The level checker rejects the file for the first of them, in the same words.
  const auto why = LevelChecker::rejectReason(LevelFile::text(board), LevelRules::kDefaultSeed);
  if (c.first) {
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(*why, c.first);
    EXPECT_EQ(LevelRules::describe(problems.front()), c.first);
  } else {
    EXPECT_FALSE(why.has_value()) << *why;
  }
}

// Every square but those of `keep` a hole.
std::vector<std::pair<int, CellData>> holesBut(std::vector<int> keep) {
  std::vector<std::pair<int, CellData>> out;
  for (int k = 0; k < kSquares; ++k)
    if (std::find(keep.begin(), keep.end(), k) == keep.end()) out.push_back({k, {-1, -1}});
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleCase,
    ::testing::Values(
        Case{"plain", {}, {}, nullptr},
        Case{"presets_and_bricks", {{0, {2, 5}}, {9, {1, 21}}, {63, {-1, -1}}}, {}, nullptr},
        Case{"preset_on_hole", {{10, {-1, 3}}}, {10}, "square 1,2 has a preset gem on a hole"},
        Case{"brick_value",
             {{17, {3, -1}}, {40, {-2, -1}}},
             {17, 40},
             "square 2,1 has brick value 3"},
        Case{"gem_code",
             {{5, {0, 9}}, {6, {0, 24}}, {7, {0, 18}}, {8, {0, 0}}},
             {5, 6, 7, 8},
             "square 0,5 has gem code 9"},
        // A square's first broken rule only: a bad brick value hides its gem's problem.
        Case{"one_per_square", {{20, {5, 99}}}, {20}, "square 2,4 has brick value 5"},
        // Two squares of board leave no room for three swaps.
        Case{"no_fill", holesBut({0, 1}), {-1}, "no fill with three distinct swaps"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace editor_test
