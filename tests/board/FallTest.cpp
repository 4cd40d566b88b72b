#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "board/BoardPicture.h"
#include "board/FieldIndex.h"
#include "board/GameConfig.h"
#include "board/Move.h"

using boardtest::GemPtr;
using boardtest::kCols;
using boardtest::kRows;
using boardtest::TestBoard;
using Squares = std::vector<FieldIndex>;

namespace {

// The gems of a board, to follow them after the grid has changed.
std::vector<std::vector<GemPtr>> gemsOf(const TestBoard& b) {
  // The grid must be copied before checkFall, because afterwards a square no longer tells which
  // gem used to be there.
  std::vector<std::vector<GemPtr>> out(kRows, std::vector<GemPtr>(kCols));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      out[static_cast<size_t>(r)][static_cast<size_t>(c)] = b.gem(r, c);
  return out;
}

int lineLength(const TestBoard& b, const FieldIndex& F, bool vertical) {
  const auto line =
      vertical ? b.model.getVertMatches(F, false, 0) : b.model.getHorizMatches(F, false, 0);
  // A missing line counts as length 0, so callers can compare lengths without testing for null.
  return line ? static_cast<int>(line->size()) : 0;
}

// A new gem starts above the board in its column and its fall ends on its square's centre.
void expectDropsOnto(const TestBoard& b, const TestBoard::Made& m, const FieldIndex& F,
                     float startY) {
  const auto p = b.model.getPointFromIndex(F);
  EXPECT_EQ(b.gem(F), m.gem) << F.I << "," << F.J;
  EXPECT_EQ(m.x, static_cast<float>(p.x)) << F.I << "," << F.J;
  EXPECT_EQ(m.y, startY) << F.I << "," << F.J;
  // The fall distance has to make up for the start height. A gem for (0,2) starting at -100 needs
  // a fallVal of 240 to reach the centre at y = 140. Exact comparison of floats works here because
  // these are small whole numbers.
  EXPECT_EQ(m.y + m.gem->fallVal, static_cast<float>(p.y)) << F.I << "," << F.J;
}

TEST(BoardFall, OneGemGoneFromTheBottomRow) {
  TestBoard b(R"(
    12345671
    34567123
    56712345
    71234567
    23456712
    45671234
    67123456
    12.45671
  )");
  const auto before = gemsOf(b);
  b.model.checkFall();

  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const GemPtr was = before[static_cast<size_t>(r)][static_cast<size_t>(c)];
      // Columns other than 2 must keep both their gems and a fall count of zero. In column 2 the
      // last row is left out, since that square was empty and its saved pointer is null.
      if (c != 2) {
        EXPECT_EQ(b.gem(r, c), was);
        EXPECT_EQ(was->falls, 0);
      } else if (r < 7) {
        // Each gem above falls one square.
        EXPECT_EQ(b.gem(r + 1, 2), was) << r;
        EXPECT_EQ(was->falls, 1) << r;
        EXPECT_EQ(was->fallVal, static_cast<float>(b.model.m_cell_size)) << r;
      }
    }
  }
  ASSERT_EQ(b.made.size(), 1u);
  expectDropsOnto(b, b.made[0], {0, 2}, -100);
  // The list runs from the bottom up with the new gem last, and the start delays are handed out in
  // this order. The lowest gem therefore moves first: with a step of 2, the eighth gem waits 1 + 7
  // * 2 = 15.
  EXPECT_EQ(b.model.m_falled_cells,
            (Squares{{7, 2}, {6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}, {0, 2}}));
  std::vector<int> delays;
  for (const FieldIndex& F : b.model.m_falled_cells) delays.push_back(b.gem(F)->fallDelay);
  EXPECT_EQ(delays, (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15}));
  EXPECT_EQ(b.model.m_falled_cells_num, 8);
}

TEST(BoardFall, GemsFallThroughHolesOntoTheLowestBrick) {
  TestBoard b(R"(
    12345671
    34567123
    56712345
    71234#67
    23456#12
    45671.34
    67123.56
    12345671
  )");
  const auto before = gemsOf(b);
  b.model.checkFall();

  const int size = b.model.m_cell_size;
  // In column 5 the empty squares are rows 5 and 6, below holes in rows 3 and 4. The gem from row
  // 2 crosses the holes to row 6, a drop of 4 squares or 232 units, and the row 1 gem also drops
  // 4. The row 0 gem stops at row 2, the next brick up, so it drops 2.
  EXPECT_EQ(b.gem(6, 5), before[2][5]);
  EXPECT_EQ(before[2][5]->fallVal, static_cast<float>(4 * size));
  EXPECT_EQ(b.gem(5, 5), before[1][5]);
  EXPECT_EQ(before[1][5]->fallVal, static_cast<float>(4 * size));
  EXPECT_EQ(b.gem(2, 5), before[0][5]);
  EXPECT_EQ(before[0][5]->fallVal, static_cast<float>(2 * size));
  EXPECT_FALSE(b.gem(3, 5));
  EXPECT_FALSE(b.gem(4, 5));
  ASSERT_EQ(b.made.size(), 2u);
  expectDropsOnto(b, b.made[0], {1, 5}, -100);
  expectDropsOnto(b, b.made[1], {0, 5}, -158);
  EXPECT_EQ(b.model.m_falled_cells, (Squares{{6, 5}, {5, 5}, {2, 5}, {1, 5}, {0, 5}}));
}

TEST(BoardFall, NothingFallsIntoHolesWithNoBrickBelow) {
  // Column 6 ends in holes; column 1 starts with them.
  TestBoard b(R"(
    1#345671
    3#567123
    567123.5
    71234567
    23456712
    456712#4
    671234#6
    123456#1
  )");
  const auto before = gemsOf(b);
  b.model.checkFall();

  // Above the holes the gems stay; only the gap higher up is closed.
  EXPECT_EQ(b.gem(3, 6), before[3][6]);
  EXPECT_EQ(b.gem(4, 6), before[4][6]);
  EXPECT_EQ(before[4][6]->falls, 0);
  EXPECT_EQ(b.gem(2, 6), before[1][6]);
  EXPECT_EQ(b.gem(1, 6), before[0][6]);
  for (const int r : {5, 6, 7}) EXPECT_FALSE(b.gem(r, 6)) << r;
  EXPECT_FALSE(b.gem(0, 1));
  EXPECT_FALSE(b.gem(1, 1));
  // A single new gem is made, for the top of column 6. The holes at the top of column 1 are not
  // gaps to be filled, so nothing is made for them.
  ASSERT_EQ(b.made.size(), 1u);
  expectDropsOnto(b, b.made[0], {0, 6}, -100);
  EXPECT_EQ(b.model.m_falled_cells, (Squares{{2, 6}, {1, 6}, {0, 6}}));
}

TEST(BoardFall, NewGemsStartStackedAboveTheBoard) {
  TestBoard b(R"(
    123.5671
    345.7123
    567.2345
    71234567
    23456712
    45671234
    67123456
    12345671
  )");
  b.model.checkFall();
  // The lowest empty square is filled first, by the gem made lowest.
  ASSERT_EQ(b.made.size(), 3u);
  // Each further gem starts one cell size higher, at -100, -158 and -216, so they do not overlap.
  // All three then fall the same distance: 256 + 100, 198 + 158 and 140 + 216 are each 356.
  expectDropsOnto(b, b.made[0], {2, 3}, -100);
  expectDropsOnto(b, b.made[1], {1, 3}, -158);
  expectDropsOnto(b, b.made[2], {0, 3}, -216);
  EXPECT_EQ(b.model.m_falled_cells, (Squares{{2, 3}, {1, 3}, {0, 3}}));
}

TEST(BoardFall, StartsStaggered) {
  struct Case {
    const char* secondRow;
    std::vector<int> delays;
  };
  // The top row gives 8 empty squares and the second row adds 2 or 3. Up to 10 falling gems the
  // delay step is 2; with 11 it drops to 1, so the last gem waits 11 and not 21.
  const Case cases[] = {
      {"..######", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {"...#####", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& k : cases) {
    const std::string picture = std::string("........\n") + k.secondRow +
                                "\n########\n########\n########\n########\n########\n########";
    TestBoard b(picture);
    b.model.checkFall();
    ASSERT_EQ(b.model.m_falled_cells.size(), k.delays.size());
    std::vector<int> delays;
    for (const FieldIndex& F : b.model.m_falled_cells) delays.push_back(b.gem(F)->fallDelay);
    EXPECT_EQ(delays, k.delays);
    EXPECT_EQ(b.model.m_falled_cells_num, static_cast<int>(k.delays.size()));
  }
}

TEST(BoardFall, NoBonusDropsInNextToABonus) {
  TestBoard b(R"(
    ........
    .a......
    ........
    .....B..
    ........
    X.......
    .......#
    ..1.....
  )");
  struct Case {
    FieldIndex at;
    bool bonusAllowed;
  };
  const Case cases[] = {
      {{0, 0}, false},  // diagonal to a colour bomb
      {{2, 2}, false},  // diagonal to a colour bomb
      {{2, 4}, false},  // diagonal to a bomb
      {{4, 5}, false},  // below a bomb
      {{6, 0}, false},  // below a cross bomb
      {{1, 3}, true},   // two squares from the colour bomb
      {{6, 2}, true},   // next to an ordinary gem only
      {{0, 5}, true},   // nothing near
      {{6, 7}, false},  // a hole
      {{8, 0}, false},  // off the board
  };
  // At 100 percent, each draw on a permitted square must be a bonus, so an ordinary gem can only
  // mean that the square was refused. Types are drawn at random, hence the 200 draws per square.
  b.model.m_bonus_probability = 100;
  for (const Case& k : cases) {
    EXPECT_EQ(b.model.isBonusCorrect(k.at), k.bonusAllowed) << k.at.I << "," << k.at.J;
    // Holes and squares off the board are refused by isBonusCorrect, but no gem type is requested
    // for them.
    if (!b.model.isValidIndex(k.at) || b.model.isEmptyBack(k.at)) continue;
    for (int n = 0; n < 200; ++n) {
      const int t = b.model.generateNewCellType(k.at);
      if (k.bonusAllowed) {
        ASSERT_GE(t, GameConfig::CELL1_BOMB) << k.at.I << "," << k.at.J;
      } else {
        ASSERT_TRUE(t >= 1 && t <= 7) << k.at.I << "," << k.at.J << ": " << t;
      }
    }
  }
}

TEST(BoardFall, NewGemsNeverCompleteALineOnArrival) {
  // Rows 0-2 fall into the gap and leave pairs for the new gems to join.
  constexpr const char* kGap = R"(
    11223344
    11223344
    56565656
    ........
    ........
    ........
    71234567
    12345671
  )";
  // The draw depends on the seed, so one pass would prove little. After the fall, rows 3 and 4
  // both begin 1 1 2 2, and a new 1 at (2,0) would complete a column of three; the check covers
  // all 24 new squares in both directions.
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    TestBoard b(kGap, {}, seed);
    // Without bonuses, the new gems are ordinary ones, which can be judged by their colour alone.
    b.model.m_bonus_probability = 0;
    b.model.checkFall();
    ASSERT_EQ(b.made.size(), 24u);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const FieldIndex F(r, c);
        EXPECT_LT(lineLength(b, F, true), 3) << seed << " " << r << "," << c;
        EXPECT_LT(lineLength(b, F, false), 3) << seed << " " << r << "," << c;
      }
    }
  }
}

// Row 0 holds a line too, but only the landed squares are examined.
constexpr const char* kLanded = R"(
  222.....
  ........
  ........
  ........
  ........
  ....4...
  ........
  111.....
)";

TEST(BoardFall, TheLastLandingChecksTheLandedSquaresAndStartsTheNextWave) {
  TestBoard b(kLanded);
  b.seconds = 9;
  b.model.m_falled_cells = {{7, 0}, {7, 1}, {7, 2}};
  b.model.m_falled_cells_num = 3;
  b.model.m_possible_moves = {Move({5, 4}, {5, 5})};

  b.model.cellFallHandler();
  b.model.cellFallHandler();
  EXPECT_TRUE(b.model.m_detonated_cells.empty());
  EXPECT_EQ(b.model.m_falled_cells.size(), 3u);
  EXPECT_EQ(b.model.m_possible_moves.size(), 1u);

  b.model.cellFallHandler();
  EXPECT_EQ(b.model.m_detonated_cells, (Squares{{7, 0}, {7, 1}, {7, 2}}));
  EXPECT_EQ(b.gem(7, 0)->detonateDelay, 1);
  EXPECT_EQ(b.gem(7, 2)->detonateDelay, 5);
  EXPECT_EQ(b.gem(0, 0)->detonateDelay, 0);
  EXPECT_EQ(b.sounds, std::vector<int>{GameConfig::DestrClip});
  // The line is scored once, at its middle, however many of its squares landed.
  const auto middle = b.model.getPointFromIndex({7, 1});
  ASSERT_EQ(b.popups.size(), 1u);
  EXPECT_EQ(b.popups[0].points, 25);
  EXPECT_EQ(b.popups[0].x, middle.x);
  EXPECT_EQ(b.popups[0].y, middle.y);
  EXPECT_EQ(b.model.m_level_score, 25);
  EXPECT_TRUE(b.model.m_falled_cells.empty());
  EXPECT_EQ(b.model.m_last_move_time, 9000);
  // Rebuilt from the board as it stands: swapping two gems of a line keeps the line.
  EXPECT_EQ(b.model.m_possible_moves,
            (std::vector<Move>{Move({0, 0}, {0, 1}), Move({0, 1}, {0, 0}), Move({0, 1}, {0, 2}),
                               Move({0, 2}, {0, 1}), Move({7, 0}, {7, 1}), Move({7, 1}, {7, 0}),
                               Move({7, 1}, {7, 2}), Move({7, 2}, {7, 1})}));
}

// A cascade is scored as a swap's wave is: each line once, whichever of its squares landed.
TEST(BoardFall, ACascadeScoresEachLineOnce) {
  struct Case {
    const char* name;
    const char* picture;
    Squares landed;
    std::vector<int> points;  // the pop-ups, in order
  };
  const Case cases[] = {
      {"two landed gems of one line of three",
       R"(........
          ........
          ........
          ........
          ........
          ........
          ........
          .333....)",
       {{7, 1}, {7, 2}},
       {25}},
      {"two lines, a landed gem in each",
       R"(........
          ........
          ........
          ........
          ........
          ......5.
          .333..5.
          ......5.)",
       {{6, 2}, {6, 6}},
       {25, 25}},
      {"a landed crossing and a landed gem of one of its arms",
       R"(........
          ........
          ........
          ........
          ........
          ..4.....
          ..4.....
          ..444...)",
       {{7, 2}, {5, 2}, {7, 4}},
       {200}},
      {"a landed line of four along its length",
       R"(........
          ........
          ........
          ........
          ........
          ........
          ........
          6666....)",
       {{7, 0}, {7, 1}, {7, 2}, {7, 3}},
       {50}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestBoard b(k.picture);
    b.model.m_falled_cells = k.landed;
    b.model.m_falled_cells_num = 1;
    b.model.cellFallHandler();
    std::vector<int> points;
    int sum = 0;
    for (const TestBoard::Popup& p : b.popups) {
      points.push_back(p.points);
      sum += p.points;
    }
    EXPECT_EQ(points, k.points);
    EXPECT_EQ(b.model.m_level_score, sum);
  }
}

TEST(BoardFall, ALandingWithoutALineEndsTheTurn) {
  TestBoard b(kLanded);
  b.seconds = 4;
  b.model.m_falled_cells = {{5, 4}};
  // With a count of 1, the single call below is already the last landing.
  b.model.m_falled_cells_num = 1;
  b.model.cellFallHandler();
  EXPECT_TRUE(b.model.m_detonated_cells.empty());
  EXPECT_TRUE(b.model.m_falled_cells.empty());
  EXPECT_TRUE(b.sounds.empty());
  EXPECT_TRUE(b.popups.empty());
  // The idle clock restarts even when no line was made, and the board is at rest although row 0
  // still holds an unexamined line.
  EXPECT_EQ(b.model.m_last_move_time, 4000);
  EXPECT_TRUE(b.model.atRest());
}

}  // namespace
