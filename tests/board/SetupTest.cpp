/*
 * Checks how initField turns a parsed layout into a playable board: holes and bricks in place,
 * presets kept, the other squares filled at random. parsePicture builds the layout from two text
 * pictures, one for gems and one for bricks, and the test board starts empty with a seed that
 * steers the fill. The fake board records the gems it makes in order, so the tests can follow a
 * gem from its making to its square or its disposal. initField has to run before moves, gems or
 * bricks are read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "board/BoardPicture.h"
#include "board/CellData.h"
#include "board/FieldIndex.h"
#include "board/GameConfig.h"
#include "support/LogCapture.h"

using boardtest::FakeGem;
using boardtest::GemPtr;
using boardtest::kCols;
using boardtest::kRows;
using boardtest::parsePicture;
using boardtest::TestBoard;

namespace {

constexpr const char* kAllEmpty = R"(
  ........
  ........
  ........
  ........
  ........
  ........
  ........
  ........
)";

// Holes, a preset gem and bricks of every kind.
constexpr const char* kLevelGems = R"(
  ..#.....
  ........
  ...1....
  .#....#.
  ........
  ....5...
  ........
  #......#
)";
constexpr const char* kLevelBricks = R"(
  12#00000
  00000000
  00020000
  0#0010#0
  00000000
  00002000
  11000000
  #000000#
)";

// Length of the line through F in one direction. When there is no line the lookup gives nothing to
// dereference, which counts as 0, so callers can compare the result with 3 directly.
int lineLength(const TestBoard& b, const FieldIndex& F, bool vertical) {
  const auto line =
      vertical ? b.model.getVertMatches(F, false, 0) : b.model.getHorizMatches(F, false, 0);
  return line ? static_cast<int>(line->size()) : 0;
}

// Compares the making record of g with the square's point and with a name built from row and
// column, such as 3_4. The first record of the gem decides; a gem without a record gives false.
bool madeAtItsSquare(const TestBoard& b, const GemPtr& g, int r, int c) {
  const auto p = b.model.getPointFromIndex(FieldIndex(r, c));
  for (const TestBoard::Made& m : b.made) {
    if (m.gem != g) continue;
    return m.x == static_cast<float>(p.x) && m.y == static_cast<float>(p.y) &&
           m.name == std::to_string(r) + "_" + std::to_string(c);
  }
  return false;
}

TEST(BoardSetup, FillLeavesNoLineAndAtLeastThreeSwaps) {
  const std::vector<CellData> layout = parsePicture(kLevelGems, kLevelBricks);
  // The fill is random, so the rules are tried over forty seeds, and the messages carry the seed
  // to let a failure be repeated.
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    TestBoard b(kAllEmpty, {}, seed);
    ASSERT_TRUE(b.model.initField(layout)) << seed;
    // A swap takes two entries in the list, so six entries stand for three swaps.
    EXPECT_GE(b.model.m_possible_moves.size(), 6u) << seed;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const FieldIndex F(r, c);
        // The layout runs row by row: with 8 columns, square (2,3) is entry 2 * 8 + 3 = 19.
        const CellData& d = layout[static_cast<size_t>(r * kCols + c)];
        ASSERT_EQ(b.back(r, c) != nullptr, d.B != -1) << seed << " " << r << "," << c;
        // A hole has neither a back nor a gem, and the checks further down would read through null
        // pointers.
        if (d.B == -1) {
          EXPECT_EQ(b.gem(F), nullptr) << seed << " " << r << "," << c;
          continue;
        }
        EXPECT_EQ(b.back(r, c)->m_dets_number, d.B);
        const GemPtr g = b.gem(F);
        ASSERT_NE(g, nullptr) << seed << " " << r << "," << c;
        if (d.C != GameConfig::EMPTY) {
          EXPECT_EQ(g->m_type, d.C);
        }
        EXPECT_TRUE(g->m_type >= 1 && g->m_type <= 7) << g->m_type;
        EXPECT_LT(lineLength(b, F, true), 3) << seed << " " << r << "," << c;
        EXPECT_LT(lineLength(b, F, false), 3) << seed << " " << r << "," << c;
        EXPECT_TRUE(madeAtItsSquare(b, g, r, c)) << seed << " " << r << "," << c;
        EXPECT_FALSE(g->disposed);
      }
    }
  }
}

TEST(BoardSetup, BrickHitsNeededAreTheLayoutsSum) {
  struct Case {
    const char* name;
    const char* bricks;
    int hits;
  };
  // The first sum is 10: 1 + 2 from row 0, 2 from row 2, 1 from row 3, 2 from row 5 and 1 + 1 from
  // row 6. Zeros and holes add nothing.
  const Case cases[] = {
      {"ones, twos and holes", kLevelBricks, 1 + 2 + 2 + 1 + 2 + 1 + 1},
      {"all plain", nullptr, 0},
  };
  for (const Case& k : cases) {
    TestBoard b(kAllEmpty);
    ASSERT_TRUE(b.model.initField(parsePicture(kLevelGems, k.bricks ? k.bricks : ""))) << k.name;
    EXPECT_EQ(b.model.m_backs_detonations_num, k.hits) << k.name;
  }
}

// A preset line is the level's own; only the random fill keeps lines out.
TEST(BoardSetup, PresetsStayEvenWhenTheyFormALine) {
  constexpr const char* kPresets = R"(
    ........
    .222....
    ........
    ......3.
    ......3.
    ......3.
    ........
    ........
  )";
  const std::vector<FieldIndex> presets = {{1, 1}, {1, 2}, {1, 3}, {3, 6}, {4, 6}, {5, 6}};
  TestBoard b(kAllEmpty);
  ASSERT_TRUE(b.model.initField(parsePicture(kPresets)));
  ASSERT_GE(b.made.size(), presets.size());
  // The presets are made before the fill, row by row.
  for (size_t k = 0; k < presets.size(); ++k) {
    const GemPtr g = b.gem(presets[k]);
    EXPECT_EQ(g, b.made[k].gem) << k;
    EXPECT_FALSE(g->disposed) << k;
  }
  // Asked from the middle gem, the line counts both sides: 1 + 1 + 1 = 3, a length the random fill
  // must stay below.
  EXPECT_EQ(lineLength(b, {1, 2}, false), 3);
  EXPECT_EQ(lineLength(b, {4, 6}, true), 3);
}

// A small playing area, so that many fills have fewer than three swaps and are drawn again.
constexpr const char* kSmallArea = R"(
  ########
  ########
  ########
  ########
  ########
  ...4....
  ........
  ########
)";

TEST(BoardSetup, ARejectedFillDisposesItsGemsAndKeepsThePresets) {
  const std::vector<CellData> layout = parsePicture(kSmallArea);
  int rejectedSomewhere = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    TestBoard b(kAllEmpty, {}, seed);
    ASSERT_TRUE(b.model.initField(layout)) << seed;
    EXPECT_GE(b.model.m_possible_moves.size(), 6u) << seed;
    // Presets are made before the fill, so this is record 0, and a redraw must leave the same gem
    // at (5,3).
    const GemPtr preset = b.made.at(0).gem;
    EXPECT_EQ(b.gem(5, 3), preset) << seed;
    EXPECT_FALSE(preset->disposed) << seed;

    std::set<FakeGem*> onBoard;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (const GemPtr g = b.gem(r, c)) onBoard.insert(g.get());
    // Each gem made is either on the board or disposed, never both and never neither.
    for (const TestBoard::Made& m : b.made)
      EXPECT_NE(onBoard.count(m.gem.get()) == 1, m.gem->disposed) << seed;
    // Two open rows of 8 make 16 squares, one of them the preset, so a whole fill makes 15 gems. A
    // first fill that is accepted gives 16 records and one redraw gives 31; both leave 1 when
    // divided by 15.
    const size_t squares = 16;
    if (b.made.size() > squares) ++rejectedSomewhere;
    EXPECT_EQ(b.made.size() % (squares - 1), 1u) << seed;  // one preset, then whole fills
  }
  // If no seed led to a redraw, the disposal checks above would have proved nothing.
  EXPECT_GT(rejectedSomewhere, 0);
}

TEST(BoardSetup, AShortLayoutIsRefused) {
  std::vector<CellData> layout = parsePicture(kLevelGems, kLevelBricks);
  // Leaves 63 entries for 64 squares. The refusal must come before any gem is made, as the empty
  // record list shows.
  layout.pop_back();
  TestBoard b(kAllEmpty);
  LogCapture log;
  EXPECT_FALSE(b.model.initField(layout));
  EXPECT_TRUE(b.made.empty());
}

}  // namespace
