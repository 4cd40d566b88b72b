#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardPicture.h"
#include "board/FieldIndex.h"
#include "board/GameConfig.h"

using boardtest::GemPtr;
using boardtest::kCols;
using boardtest::kRows;
using boardtest::TestBoard;
using boardtest::TestBoardModel;
using Squares = std::vector<FieldIndex>;

namespace {

// Open squares without gems or holes, for the tests that need only the score or the draws.
constexpr const char* kNoGems = R"(
  ........
  ........
  ........
  ........
  ........
  ........
  ........
  ........
)";

// "line bomb: stopped by holes" -> "LineBombStoppedByHoles".
std::string caseName(const char* text) {
  // googletest accepts only letters, digits and underscores in these names, so everything else is
  // dropped and the letter after it becomes a capital. Names must also be unique, so two cases may
  // not differ in punctuation alone.
  std::string out;
  bool upper = true;
  for (const char* p = text; *p; ++p) {
    // The casts matter where char is signed: isalnum and toupper are defined only for unsigned
    // char values and EOF, not for other negative numbers.
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    } else {
      upper = true;
    }
  }
  return out;
}

// ---- Lines, points and the bonus they leave --------------------------------------------------

enum class Bonus { None, Bomb, LineOrCross };

// One line or crossing on a board, with the score, wave and bonus that must come from examining a
// single square of it.
struct LineCase {
  const char* name;
  const char* picture;
  FieldIndex at;                     // the square examined
  // When set, the test marks this gem with BOMB_2X before the check, so the line already holds its
  // bonus.
  std::optional<FieldIndex> marked;  // a gem already turning into a bonus
  int points;
  // The gem at position length / 2 of the line, counted from 0 in wave order: a vertical four
  // listed as rows 5, 4, 3, 2 shows its points at row 3. Where two lines cross, the vertical one
  // decides.
  FieldIndex popup;  // where the points show
  // The vertical line comes first, from bottom to top, then the horizontal one from left to right.
  // The square they share is listed once.
  Squares wave;
  Bonus bonus;
  // Read only when a bonus is expected; the other cases put {0, 0} here. A single line leaves the
  // bonus on its pop-up square, crossing lines leave it on the square they share.
  FieldIndex bonusAt;
};

// Points follow the gems counted: 3 give 25, 4 give 50, 5 give 100, 6 give 200 and 7 give 500. A
// crossing adds up both lines, so the L counts 3 + 3 = 6 for 200 points with five gems in its
// wave, and the T counts 4 + 3 = 7 for 500 with six. Unless a gem is already turning, a count of
// four leaves a bomb and a higher one a line or cross bomb.
const LineCase kLineCases[] = {
    {"vertical three; a pair across does not count",
     R"(........
        ........
        ........
        ..11....
        ..1.....
        ..1.....
        ........
        ........)",
     {3, 2},
     {},
     25,
     {4, 2},
     {{5, 2}, {4, 2}, {3, 2}},
     Bonus::None,
     {0, 0}},
    {"horizontal four: a bomb third from the left",
     R"(........
        ........
        ........
        .2222...
        ........
        ........
        ........
        ........)",
     {3, 1},
     {},
     50,
     {3, 3},
     {{3, 1}, {3, 2}, {3, 3}, {3, 4}},
     Bonus::Bomb,
     {3, 3}},
    {"vertical four: a bomb second from the top",
     R"(........
        ........
        .....6..
        .....6..
        .....6..
        .....6..
        ........
        ........)",
     {5, 5},
     {},
     50,
     {3, 5},
     {{5, 5}, {4, 5}, {3, 5}, {2, 5}},
     Bonus::Bomb,
     {3, 5}},
    {"vertical five",
     R"(3.......
        3.......
        3.......
        3.......
        3.......
        ........
        ........
        ........)",
     {0, 0},
     {},
     100,
     {2, 0},
     {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}},
     Bonus::LineOrCross,
     {2, 0}},
    {"horizontal five",
     R"(........
        ........
        ........
        ........
        ........
        ........
        ........
        ...44444)",
     {7, 7},
     {},
     100,
     {7, 5},
     {{7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}},
     Bonus::LineOrCross,
     {7, 5}},
    {"horizontal six",
     R"(555555..
        ........
        ........
        ........
        ........
        ........
        ........
        ........)",
     {0, 2},
     {},
     200,
     {0, 3},
     {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}},
     Bonus::LineOrCross,
     {0, 3}},
    {"vertical seven",
     R"(.7......
        .7......
        .7......
        .7......
        .7......
        .7......
        .7......
        ........)",
     {6, 1},
     {},
     500,
     {3, 1},
     {{6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}},
     Bonus::LineOrCross,
     {3, 1}},
    {"L of three and three: the corner counts twice",
     R"(........
        ........
        ........
        ..1.....
        ..1.....
        ..111...
        ........
        ........)",
     {5, 2},
     {},
     200,
     {4, 2},
     {{5, 2}, {4, 2}, {3, 2}, {5, 3}, {5, 4}},
     Bonus::LineOrCross,
     {5, 2}},
    {"T of four and three: the crossing wins over the four",
     R"(........
        ...2....
        ...2....
        ...2....
        ..222...
        ........
        ........
        ........)",
     {4, 3},
     {},
     500,
     {2, 3},
     {{4, 3}, {3, 3}, {2, 3}, {1, 3}, {4, 2}, {4, 4}},
     Bonus::LineOrCross,
     {4, 3}},
    {"plus of three and three",
     R"(........
        ........
        ....3...
        ...333..
        ....3...
        ........
        ........
        ........)",
     {3, 4},
     {},
     200,
     {3, 4},
     {{4, 4}, {3, 4}, {2, 4}, {3, 3}, {3, 5}},
     Bonus::LineOrCross,
     {3, 4}},
    {"four holding a gem that already turns: no second bonus",
     R"(........
        ........
        ........
        .2222...
        ........
        ........
        ........
        ........)",
     {3, 1},
     FieldIndex{3, 1},
     50,
     {3, 3},
     {{3, 1}, {3, 2}, {3, 3}, {3, 4}},
     Bonus::None,
     {0, 0}},
};

// Adds nothing of its own; it gives the test its parameter type.
class BoardLineWave : public ::testing::TestWithParam<LineCase> {};

TEST_P(BoardLineWave, ScoresAndMarksTheBonus) {
  const LineCase& k = GetParam();
  TestBoard b(k.picture);
  // Has to come before the check, which leaves out its own bonus when the line already holds a gem
  // that is turning.
  if (k.marked) b.gem(*k.marked)->survive(GameConfig::BOMB_2X);

  b.model.checkCellForDetonation(k.at);

  const auto p = b.model.getPointFromIndex(k.popup);
  ASSERT_EQ(b.popups.size(), 1u);
  EXPECT_EQ(b.popups[0].points, k.points);
  EXPECT_EQ(b.popups[0].x, p.x);
  EXPECT_EQ(b.popups[0].y, p.y);
  EXPECT_EQ(b.model.m_level_score, k.points);
  EXPECT_EQ(b.model.m_detonated_cells, k.wave);

  // Walks the whole board and not just the wave, so a bonus marked on a wrong square shows up too.
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const GemPtr g = b.gem(r, c);
      if (!g) continue;
      const FieldIndex F(r, c);
      const bool marked = k.marked && F == *k.marked;
      const bool bonus = k.bonus != Bonus::None && F == k.bonusAt;
      EXPECT_EQ(g->m_survive, marked || bonus) << r << "," << c;
      if (marked) {
        EXPECT_EQ(g->m_new_type, GameConfig::BOMB_2X);
      }
      if (bonus && k.bonus == Bonus::Bomb) {
        EXPECT_EQ(g->m_new_type, GameConfig::BOMB);
      }
      // The kind is drawn at random from these two, so both must be accepted here; the draw tests
      // further down measure how often each comes.
      if (bonus && k.bonus == Bonus::LineOrCross) {
        EXPECT_TRUE(g->m_new_type == GameConfig::BOMB_2X || g->m_new_type == GameConfig::BOMB_4X)
            << g->m_new_type;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Board, BoardLineWave, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& i) {
                           return caseName(i.param.name);
                         });

// ---- Bombs -----------------------------------------------------------------------------------

struct LaserSeen {
  int type;
  // The leftmost square of a horizontal laser or the topmost of a vertical one, which need not be
  // the bomb's own.
  FieldIndex from;
  // Length of the laser with the bomb's own square included, so a bomb shut in on both sides still
  // fires a laser of 1.
  int squares;
};

struct BombCase {
  const char* name;
  const char* picture;
  FieldIndex bomb;
  // The bomb's own square comes first. A plain bomb then lists its block row by row; a line bomb
  // goes outwards to the left and then to the right; a cross bomb goes on upwards and then
  // downwards.
  Squares wave;
  std::vector<LaserSeen> lasers;
  Squares paid;  // squares of the 50-point pop-ups, in order; the bomb alone when empty
};

// A laser stops at a hole or an empty square and does not jump it. Row 3#12L45# is cut at columns
// 1 and 7, which leaves columns 2 to 6: five squares from (4,2). In the cross bomb's column the
// hole is in row 1, so the laser covers rows 2 to 7, six squares, and the 1 in row 0 stays. A
// colour bomb that is reached adds the gems of its colour from anywhere on the board.
const BombCase kBombCases[] = {
    {"bomb: its block, without holes and empty squares",
     R"(........
        ........
        .#12....
        .3B4....
        .5.6....
        ....7...
        ........
        ........)",
     {3, 2},
     {{3, 2}, {2, 2}, {2, 3}, {3, 1}, {3, 3}, {4, 1}, {4, 3}},
     {}},
    {"bomb in the corner",
     R"(B12.....
        34......
        5.......
        ........
        ........
        ........
        ........
        ........)",
     {0, 0},
     {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
     {}},
    {"bomb reaching a colour bomb takes its colour",
     R"(.......2
        ........
        ..5.....
        ...Bb...
        ........
        ........
        ........
        2.......)",
     {3, 3},
     {{3, 3}, {2, 2}, {3, 4}, {0, 7}, {7, 0}},
     {}},
    {"line bomb stopped by holes",
     R"(........
        ........
        ........
        ....6...
        3#12L45#
        ....7...
        ........
        ........)",
     {4, 4},
     {{4, 4}, {4, 3}, {4, 2}, {4, 5}, {4, 6}},
     {{TestBoardModel::kLaserH, {4, 2}, 5}}},
    {"line bomb between empty squares",
     R"(........
        ........
        ........
        ........
        ...1.L.2
        ........
        ........
        ........)",
     {4, 5},
     {{4, 5}},
     {{TestBoardModel::kLaserH, {4, 5}, 1}}},
    {"line bomb across a full row",
     R"(........
        ........
        ........
        ........
        1234L567
        ........
        ........
        ........)",
     {4, 4},
     {{4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}, {4, 5}, {4, 6}, {4, 7}},
     {{TestBoardModel::kLaserH, {4, 0}, 8}}},
    {"cross bomb: the column laser starts below the hole",
     R"(...1....
        ...#....
        ...2....
        ...3....
        ..5X6#7.
        ...4....
        ...5....
        ...6....)",
     {4, 3},
     {{4, 3}, {4, 2}, {4, 4}, {3, 3}, {2, 3}, {5, 3}, {6, 3}, {7, 3}},
     {{TestBoardModel::kLaserH, {4, 2}, 3}, {TestBoardModel::kLaserV, {2, 3}, 6}}},
    {"bomb setting off a line bomb in reach",
     R"(........
        ........
        ........
        ..B.....
        1..L23#4
        ........
        ........
        ........)",
     {3, 2},
     {{3, 2}, {4, 3}, {4, 4}, {4, 5}},
     {{TestBoardModel::kLaserH, {4, 3}, 3}},
     {{3, 2}, {4, 3}}},
};

class BoardBombReach : public ::testing::TestWithParam<BombCase> {};

TEST_P(BoardBombReach, ReachesItsSquares) {
  const BombCase& k = GetParam();
  TestBoard b(k.picture);
  // Called directly, without a line, so the score holds only what the bombs pay.
  b.model.launchOrdinaryBonus(k.bomb);

  EXPECT_EQ(b.model.m_detonated_cells, k.wave);
  // An empty list means that the launched bomb alone pays. In the last case the line bomb it sets
  // off pays too, which makes 100.
  const Squares paid = k.paid.empty() ? Squares{k.bomb} : k.paid;
  ASSERT_EQ(b.popups.size(), paid.size());
  for (size_t n = 0; n < paid.size(); ++n) {
    const auto at = b.model.getPointFromIndex(paid[n]);
    EXPECT_EQ(b.popups[n].points, 50) << n;
    EXPECT_EQ(b.popups[n].x, at.x) << n;
    EXPECT_EQ(b.popups[n].y, at.y) << n;
  }
  EXPECT_EQ(b.model.m_level_score, 50 * static_cast<int>(paid.size()));
  // Stops on a different count, as the loop below indexes both lists. For cases without lasers
  // this also checks that none is fired.
  ASSERT_EQ(b.lasers.size(), k.lasers.size());
  for (size_t n = 0; n < k.lasers.size(); ++n) {
    const auto from = b.model.getPointFromIndex(k.lasers[n].from);
    EXPECT_EQ(b.lasers[n].type, k.lasers[n].type) << n;
    EXPECT_EQ(b.lasers[n].x, static_cast<float>(from.x)) << n;
    EXPECT_EQ(b.lasers[n].y, static_cast<float>(from.y)) << n;
    EXPECT_EQ(b.lasers[n].squares, k.lasers[n].squares) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Board, BoardBombReach, ::testing::ValuesIn(kBombCases),
                         [](const ::testing::TestParamInfo<BombCase>& i) {
                           return caseName(i.param.name);
                         });

// Each bomb reached pays, even one already in the wave: the second bomb reaches the first again.
TEST(BoardBombs, AdjacentBombsBothGoOff) {
  TestBoard b(R"(
    ........
    ........
    ..1.....
    ...BB...
    .....2..
    ........
    ........
    ........
  )");
  // The first bomb pays 50 and reaches (2,2) and the second bomb. That one pays 50, reaches the
  // first again for another 50, and adds (4,5). The first does not go through its block a second
  // time, or the two would set each other off without end, and its square stays in the wave once.
  b.model.launchOrdinaryBonus({3, 3});

  EXPECT_EQ(b.model.m_detonated_cells, (Squares{{3, 3}, {2, 2}, {3, 4}, {4, 5}}));
  const auto first = b.model.getPointFromIndex({3, 3});
  const auto second = b.model.getPointFromIndex({3, 4});
  ASSERT_EQ(b.popups.size(), 3u);
  const TestBoard::Popup expected[] = {
      {50, first.x, first.y}, {50, second.x, second.y}, {50, first.x, first.y}};
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(b.popups[n].points, expected[n].points) << n;
    EXPECT_EQ(b.popups[n].x, expected[n].x) << n;
    EXPECT_EQ(b.popups[n].y, expected[n].y) << n;
  }
  EXPECT_EQ(b.model.m_level_score, 150);
}

// A line is scored however much of it a bomb of the same wave covers: only a line already
// scored in the wave is not scored again.
TEST(BoardBombs, ALineBesideABombThatWentOffStillScores) {
  TestBoard b(R"(
    ........
    ........
    ..111...
    ...B....
    ........
    ........
    ........
    ........
  )");
  b.model.launchOrdinaryBonus({3, 3});
  b.model.checkCellForDetonation({2, 3});
  b.model.checkCellForDetonation({2, 2});
  std::vector<int> points;
  for (const TestBoard::Popup& p : b.popups) points.push_back(p.points);
  EXPECT_EQ(points, (std::vector<int>{50, 25}));
  EXPECT_EQ(b.model.m_level_score, 75);
}

TEST(BoardBombs, AColourBombInALineTakesEveryGemOfItsColour) {
  TestBoard b(R"(
    3.4.....
    ..c.....
    .B..d...
    ......3.
    ........
    c33.....
    ........
    .......3
  )");
  // Row 5 is c33: the colour bomb counts as a 3 and completes a line of three. Its sweep already
  // takes in (5,1) and (5,2), so the rest of the line adds no square twice.
  b.model.checkCellForDetonation({5, 1});

  // The colour bomb joins first and brings its colour, row by row; then the rest of the line.
  // Bombs and colour bombs of other colours stay.
  EXPECT_EQ(b.model.m_detonated_cells,
            (Squares{{5, 0}, {0, 0}, {1, 2}, {3, 6}, {5, 1}, {5, 2}, {7, 7}}));
  ASSERT_EQ(b.popups.size(), 1u);
  // Only the line of three is scored; the gems taken by colour lengthen the wave but bring no
  // points.
  EXPECT_EQ(b.popups[0].points, 25);
  EXPECT_TRUE(b.lasers.empty());
}

// ---- The wave --------------------------------------------------------------------------------

TEST(BoardWave, StartsStaggered) {
  struct Case {
    Squares wave;
    std::vector<int> delays;
  };
  // Listed right to left, to show the delays follow the wave's order.
  const Case cases[] = {
      {{{0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}, {1, 3, 5, 7, 9}},
      {{{0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& k : cases) {
    TestBoard b(R"(
      12345671
      23456712
      ........
      ........
      ........
      ........
      ........
      ........
    )");
    // Filled in by hand, so no search for lines has a say in the order.
    b.model.m_detonated_cells = k.wave;
    b.model.checkDetonation();
    // Five gems start 2 apart, the last at 9. Six gems start 1 apart, so the longer wave has its
    // last start earlier, at 6.
    for (size_t n = 0; n < k.wave.size(); ++n)
      EXPECT_EQ(b.gem(k.wave[n])->detonateDelay, k.delays[n]) << k.wave.size() << " " << n;
    // Delays inside a wave begin at 1, so 0 belongs to a gem that was not started.
    EXPECT_EQ(b.gem(0, 7)->detonateDelay, 0);  // not in the wave
    EXPECT_EQ(b.model.m_detonated_cells_num, static_cast<int>(k.wave.size()));
    // The whole wave makes one sound, not one for each gem.
    EXPECT_EQ(b.sounds, std::vector<int>{GameConfig::DestrClip});
    EXPECT_EQ(b.soundWaits, std::vector<float>{0.15f});
  }
}

TEST(BoardWave, EachGemHitsItsBrick) {
  TestBoard b(R"(
    1234....
    ........
    ........
    ........
    ........
    ........
    ........
    ........
  )",
              R"(
    2102....
    ........
    ........
    ........
    ........
    ........
    ........
    ........
  )");
  // The bricks need 2 + 1 + 0 + 2 = 5 hits, and the progress values are fractions of this number.
  b.model.m_backs_detonations_num = 5;
  b.model.m_detonated_cells = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
  b.model.checkDetonation();

  // Each explosion takes one hit off the brick under it: 2, 1, 0, 2 become 1, 0, 0, 1. A plain
  // square stays at 0 instead of going negative, so four gems make three hits.
  EXPECT_EQ(b.back(0, 0)->m_dets_number, 1);
  EXPECT_EQ(b.back(0, 1)->m_dets_number, 0);
  EXPECT_EQ(b.back(0, 2)->m_dets_number, 0);
  EXPECT_EQ(b.back(0, 3)->m_dets_number, 1);
  EXPECT_EQ(b.model.m_curr_backs_detonations, 3);
  // A plain square is no hit and moves nothing.
  EXPECT_EQ(b.progress, (std::vector<float>{1.0f / 5, 2.0f / 5, 3.0f / 5}));
}

TEST(BoardWave, TheLastExplosionRemovesTheWaveAndKeepsTheBonus) {
  TestBoard b(R"(
    ########
    ########
    ########
    ########
    ########
    ########
    ########
    444#####
  )");
  // Held here because the squares lead to new gems after the refill, and the old ones could no
  // longer be asked whether they were disposed.
  const GemPtr left = b.gem(7, 0);
  const GemPtr middle = b.gem(7, 1);
  const GemPtr right = b.gem(7, 2);
  // Marked before the explosions start, as happens to the bonus gem when a line of four is found.
  middle->survive(GameConfig::BOMB);
  b.model.m_detonated_cells = {{7, 0}, {7, 1}, {7, 2}};
  b.model.checkDetonation();

  // Three gems explode, so the board waits for three calls. After two of them nothing may be
  // removed or refilled, since one explosion is still running.
  b.model.cellDetonationHandler();
  b.model.cellDetonationHandler();
  EXPECT_FALSE(left->disposed || right->disposed);
  EXPECT_EQ(b.model.m_detonated_cells.size(), 3u);
  EXPECT_TRUE(b.made.empty());

  b.model.cellDetonationHandler();
  EXPECT_TRUE(left->disposed);
  EXPECT_TRUE(right->disposed);
  EXPECT_FALSE(middle->disposed);
  EXPECT_FALSE(middle->m_survive);  // now shows its bonus
  // The surviving gem is kept and only changes its type, so its square needs no refill and two new
  // gems are enough.
  EXPECT_EQ(b.gem(7, 1), middle);
  EXPECT_TRUE(b.model.m_detonated_cells.empty());
  // The emptied squares are refilled from above.
  EXPECT_EQ(b.model.m_falled_cells, (Squares{{7, 0}, {7, 2}}));
  ASSERT_EQ(b.made.size(), 2u);
  EXPECT_EQ(b.gem(7, 0), b.made[0].gem);
  EXPECT_EQ(b.gem(7, 2), b.made[1].gem);
}

// ---- The score -------------------------------------------------------------------------------

TEST(BoardScoreSetter, CountsUpInStepsBySize) {
  struct Case {
    int gained, addNum;
  };
  // The steps fit gained / 30 in whole numbers with a floor of 5: 149 / 30 = 4 is raised to 5,
  // while 200 / 30 = 6, 500 / 30 = 16 and 1000 / 30 = 33 stand.
  const Case cases[] = {{25, 5}, {120, 5}, {149, 5}, {200, 6}, {500, 16}, {1000, 33}};
  for (const Case& k : cases) {
    TestBoard b(kNoGems);
    // Far above the scores used here, so no new record comes into play.
    b.model.levelHigh = 100000;
    // Gives the score a start other than 0 and makes tween 0; the second call makes tween 1, the
    // one measured.
    b.model.setLevelScore(70);
    b.model.setLevelScore(70 + k.gained);
    EXPECT_EQ(b.model.BeforeScore, 70);
    EXPECT_EQ(b.model.levelScore(), 70 + k.gained);
    ASSERT_EQ(b.tweens.size(), 2u);
    EXPECT_EQ(b.tweens[1], std::make_pair(k.gained, k.addNum)) << k.gained;
  }
}

TEST(BoardScoreSetter, AFirstScoreOnANewLevelIsNotAnnounced) {
  TestBoard b(kNoGems);
  // With no earlier best to beat, the first points set newRecord silently. levelHigh follows the
  // score from then on, and the rise to 75 is not announced either.
  b.model.levelHigh = 0;
  b.model.setLevelScore(25);
  EXPECT_TRUE(b.model.newRecord);
  EXPECT_EQ(b.model.levelHigh, 25);
  b.model.setLevelScore(75);
  EXPECT_EQ(b.newRecords, 0);
  EXPECT_EQ(b.model.levelHigh, 75);
}

TEST(BoardScoreSetter, PassingTheStoredBestIsAnnouncedOnce) {
  TestBoard b(kNoGems);
  b.model.levelHigh = 300;
  b.model.setLevelScore(250);
  // Reaching the stored best is not passing it: only a strictly higher score, here 325, is
  // announced.
  b.model.setLevelScore(300);
  EXPECT_EQ(b.newRecords, 0);
  EXPECT_EQ(b.model.levelHigh, 300);
  b.model.setLevelScore(325);
  EXPECT_EQ(b.newRecords, 1);
  EXPECT_EQ(b.model.levelHigh, 325);
  // Once announced, a further rise still lifts levelHigh but stays quiet.
  b.model.setLevelScore(400);
  EXPECT_EQ(b.newRecords, 1);
  EXPECT_EQ(b.model.levelHigh, 400);
}

// ---- Bonus draws -----------------------------------------------------------------------------

TEST(BoardBonusDraws, KindsComeInTheirShares) {
  // Buckets: the type itself, or 0 for any ordinary gem and 1 for any bonus.
  struct Case {
    const char* name;
    int levelNumber;
    bool byKind;
    std::function<int(TestBoardModel&)> draw;
    // Has to name each bucket that can come up, as a drawn bucket without a share fails the test.
    std::map<int, double> shares;
    // How far a measured share may be off. The level cases need 0.004 because their shares lie
    // only 0.01 apart: 0.04 allows 0.036 to 0.044 and 0.05 allows 0.046 to 0.054, so one cannot
    // pass for the other.
    double tolerance;
  };
  const FieldIndex F(3, 3);
  // The shares build on each other. A forced bonus is a colour bomb in 7 * 0.1 = 0.7 of the draws
  // and another bomb in 0.3, which splits as in the "any bomb" case: 0.3 * 0.4 = 0.12 twice and
  // 0.3 * 0.2 = 0.06.
  const Case cases[] = {
      {"line or cross bomb",
       1,
       true,
       [](TestBoardModel& m) { return m.generateXBombType(); },
       {{GameConfig::BOMB_2X, 2.0 / 3}, {GameConfig::BOMB_4X, 1.0 / 3}},
       0.02},
      {"any bomb",
       1,
       true,
       [](TestBoardModel& m) { return m.generateBombType(); },
       {{GameConfig::BOMB, 0.4}, {GameConfig::BOMB_2X, 0.4}, {GameConfig::BOMB_4X, 0.2}},
       0.02},
      {"colour bomb",
       1,
       true,
       [](TestBoardModel& m) { return m.generateColorBombType(); },
       {{11, 1.0 / 7},
        {12, 1.0 / 7},
        {13, 1.0 / 7},
        {14, 1.0 / 7},
        {15, 1.0 / 7},
        {16, 1.0 / 7},
        {17, 1.0 / 7}},
       0.02},
      {"new gem that must be a bonus",
       1,
       true,
       [F](TestBoardModel& m) {
         // Set inside the draw, so that it takes effect after initFieldParameters has run.
         m.m_bonus_probability = 100;
         return m.generateNewCellType(F);
       },
       {{11, 0.1},
        {12, 0.1},
        {13, 0.1},
        {14, 0.1},
        {15, 0.1},
        {16, 0.1},
        {17, 0.1},
        {GameConfig::BOMB, 0.12},
        {GameConfig::BOMB_2X, 0.12},
        {GameConfig::BOMB_4X, 0.06}},
       0.02},
      {"new gem below level 30",
       29,
       false,
       [F](TestBoardModel& m) { return m.generateNewCellType(F); },
       {{0, 0.96}, {1, 0.04}},
       0.004},
      {"new gem from level 30",
       30,
       false,
       [F](TestBoardModel& m) { return m.generateNewCellType(F); },
       {{0, 0.95}, {1, 0.05}},
       0.004},
  };
  // At 40000 draws a share of 0.04 has a standard deviation of about 0.001, so the tolerance of
  // 0.004 is four of them. Far fewer draws would make the level cases fail by chance.
  constexpr int kDraws = 40000;
  for (const Case& k : cases) {
    TestBoard b(kNoGems);
    // The cases for levels 29 and 30 differ in this number and the expected shares alone, so it is
    // what must move the bonus share from 0.04 to 0.05.
    b.model.m_level_number = k.levelNumber;
    b.model.initFieldParameters();
    std::map<int, int> counts;
    for (int n = 0; n < kDraws; ++n) {
      const int t = k.draw(b.model);
      int bucket = t;
      // A type outside both ranges lands in -1, which no case lists, so the first loop below
      // reports it.
      if (!k.byKind) bucket = t >= 1 && t <= 7 ? 0 : (t >= 11 && t <= 23 ? 1 : -1);
      ++counts[bucket];
    }
    for (const auto& [bucket, count] : counts)
      EXPECT_TRUE(k.shares.count(bucket)) << k.name << ": drew " << bucket;
    // Goes by the expected shares to catch a kind that was never drawn: counts[bucket] then
    // creates an entry of 0, which is further from the share than the tolerance allows.
    for (const auto& [bucket, share] : k.shares)
      EXPECT_NEAR(static_cast<double>(counts[bucket]) / kDraws, share, k.tolerance)
          << k.name << ": " << bucket;
  }
}

}  // namespace
