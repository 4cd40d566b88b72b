/*
 * Checks the board's basic rules and bookkeeping, mostly by running tables of inputs against
 * expected answers: how a type code is classified, how two gems relate, how squares are ordered
 * and mapped to points, and how grids and text pictures behave. The gem rules are asked twice,
 * through CellRules with plain codes and through a detached CellTmp, and both paths must agree.
 * Geometry and parameter tests use a bare TestBoardModel, while grid tests fill a TestBoard from a
 * picture. The geometry tests depend on static GameConfig values, which their fixture resets after
 * each test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/BoardPicture.h"
#include "board/CellRules.h"
#include "board/CellTmp.h"
#include "board/FieldIndex.h"
#include "board/GameConfig.h"
#include "board/Move.h"
#include "support/LogCapture.h"

using boardtest::GemPtr;
using boardtest::TestBoard;
using boardtest::TestBoardModel;

namespace {

// Expected answers for one type code. In the table, bonus is true exactly when colorBomb or
// ordinaryBonus is, and ordinaryBonus covers the three bomb codes 21, 22 and 23.
struct KindCase {
  int type;
  bool ordinary, bonus, colorBomb, ordinaryBonus, bomb, bomb2x, bomb4x;
};

TEST(BoardCellRules, PredicatesByCode) {
  // An empty square counts as ordinary, so a caller that needs a real gem must test for EMPTY
  // separately.
  const KindCase cases[] = {
      {GameConfig::EMPTY, true, false, false, false, false, false, false},
      {1, true, false, false, false, false, false, false},
      {7, true, false, false, false, false, false, false},
      {11, false, true, true, false, false, false, false},
      {17, false, true, true, false, false, false, false},
      {21, false, true, false, true, true, false, false},
      {22, false, true, false, true, false, true, false},
      {23, false, true, false, true, false, false, true},
  };
  for (const KindCase& k : cases) {
    SCOPED_TRACE(k.type);
    EXPECT_EQ(CellRules::isOrdinary(k.type), k.ordinary);
    EXPECT_EQ(CellRules::isBonus(k.type), k.bonus);
    EXPECT_EQ(CellRules::isColorBomb(k.type), k.colorBomb);
    EXPECT_EQ(CellRules::isOrdinaryBonus(k.type), k.ordinaryBonus);
    EXPECT_EQ(CellRules::isBomb(k.type), k.bomb);
    EXPECT_EQ(CellRules::isBomb2X(k.type), k.bomb2x);
    EXPECT_EQ(CellRules::isBomb4X(k.type), k.bomb4x);
    // The members on a detached description say the same.
    const CellTmp t(k.type, true);
    // The detached copy is built as selected, which shows that selection does not alter what kind
    // of gem it is.
    EXPECT_EQ(t.isOrdinary(), k.ordinary);
    EXPECT_EQ(t.isBonus(), k.bonus);
    EXPECT_EQ(t.isColorBomb(), k.colorBomb);
    EXPECT_EQ(t.getType(), k.type);
    EXPECT_TRUE(t.isSelected());
  }
}

// One ordered pair of gems. The two answers differ in what they depend on: equals is given just
// the two type codes, while same also takes both selection flags.
struct RelationCase {
  int origin;
  bool originSelected;
  int other;
  bool otherSelected;
  bool equals;
  bool same;
};

TEST(BoardCellRules, EqualsAndSameFromTheOrigin) {
  // The relation has a direction and depends on selection. An ordinary 1 accepts bomb 21 once that
  // bomb is selected, and a selected 21 accepts any of the ordinary gems listed, but two bombs do
  // not match each other even when both are selected. Colour bomb 11 goes with type 1 and with
  // another 11, which makes same true where equals is false.
  const RelationCase cases[] = {
      // ordinary origin
      {1, false, 1, false, true, true},
      {1, false, 2, false, false, false},
      {1, false, 11, false, false, true},   // its own colour bomb
      {1, false, 12, false, false, false},  // another colour's bomb
      {1, false, 21, false, false, false},  // an unselected bomb
      {1, false, 21, true, false, true},    // a selected bomb
      {1, false, 22, true, false, true},
      {1, false, 23, true, false, true},
      // colour bomb origin
      {11, false, 1, false, false, true},
      {11, false, 2, false, false, false},
      {11, false, 11, false, false, true},  // a bonus never equals, even its twin
      {11, false, 12, false, false, false},
      {11, true, 21, true, false, false},
      // bomb origin
      {21, false, 1, false, false, false},
      {21, true, 1, false, false, true},
      {23, true, 7, false, false, true},
      {21, true, 11, false, false, false},
      {21, true, 21, true, false, false},
      {22, true, 22, true, false, false},
  };
  for (const RelationCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.origin << (c.originSelected ? "*" : "") << " -> "
                                      << c.other << (c.otherSelected ? "*" : ""));
    EXPECT_EQ(CellRules::equals(c.origin, c.other), c.equals);
    EXPECT_EQ(CellRules::same(c.origin, c.originSelected, c.other, c.otherSelected), c.same);
    const CellTmp origin(c.origin, c.originSelected);
    // The lambda sets the selection flag on a local gem first, so that the gem handed to the
    // checks can be const.
    const boardtest::FakeGem other = [&] {
      boardtest::FakeGem g(c.other);
      g.m_selected = c.otherSelected;
      return g;
    }();
    EXPECT_EQ(origin.equals(other), c.equals);
    EXPECT_EQ(origin.same(other), c.same);
  }
}

TEST(BoardFieldIndex, ToStringEndsInRowCommaColumn) {
  EXPECT_EQ(FieldIndex(3, 4).toString(), " I, J 3,4");
  EXPECT_EQ(FieldIndex(0, 7).toString(), " I, J 0,7");
  EXPECT_EQ(FieldIndex(-1, 12).toString(), " I, J -1,12");
}

TEST(BoardFieldIndex, EqualityAndComparisons) {
  // Swapping row and column gives a different square, so (2,5) and (5,2) must not compare equal.
  EXPECT_TRUE(FieldIndex(2, 5).equals(FieldIndex(2, 5)));
  EXPECT_FALSE(FieldIndex(2, 5).equals(FieldIndex(5, 2)));
  struct Cmp {
    FieldIndex a, b;
    int i, j;
  };
  // The two comparers run in opposite directions. For rows, 1 against 2 gives 1, which puts the
  // larger row first; for columns, 0 against 4 gives -1, which puts the smaller column first. Each
  // ignores the other coordinate.
  const Cmp cases[] = {
      {{1, 1}, {2, 1}, 1, 0}, {{3, 1}, {2, 1}, -1, 0}, {{2, 0}, {2, 4}, 0, -1},
      {{2, 6}, {2, 4}, 0, 1}, {{4, 4}, {4, 4}, 0, 0},
  };
  for (const Cmp& c : cases) {
    // The text of a square starts with a space, so none is needed after "vs".
    SCOPED_TRACE(c.a.toString() + " vs" + c.b.toString());
    EXPECT_EQ(FieldIndex::compareI(c.a, c.b), c.i);
    EXPECT_EQ(FieldIndex::compareJ(c.a, c.b), c.j);
    EXPECT_EQ(SortByFieldIndexI::Compare(c.a, c.b), c.i);
    EXPECT_EQ(SortByFieldIndexJ::Compare(c.a, c.b), c.j);
  }
}

TEST(BoardFieldIndex, SortersAndMembership) {
  std::vector<FieldIndex> v{{3, 2}, {5, 2}, {2, 2}, {4, 2}};
  // Row numbers grow downwards on the board, so this order runs from the bottom square of a column
  // to the top one.
  SortByFieldIndexI::sort(v);
  EXPECT_EQ(v, (std::vector<FieldIndex>{{5, 2}, {4, 2}, {3, 2}, {2, 2}}));
  std::vector<FieldIndex> h{{6, 3}, {6, 1}, {6, 4}, {6, 2}};
  SortByFieldIndexJ::sort(h);
  EXPECT_EQ(h, (std::vector<FieldIndex>{{6, 1}, {6, 2}, {6, 3}, {6, 4}}));

  EXPECT_TRUE(isListContainsIndex(h, FieldIndex(6, 3)));
  EXPECT_FALSE(isListContainsIndex(h, FieldIndex(3, 6)));
  // An empty list is valid input and contains nothing.
  EXPECT_FALSE(isListContainsIndex({}, FieldIndex(0, 0)));
  EXPECT_TRUE(TestBoardModel::isListContainsIndex(v, FieldIndex(2, 2)));
}

// A swap and its reverse count as two different moves, so a list of moves can hold both directions
// of one swap.
TEST(BoardMove, EqualsNeedsBothEndsInOrder) {
  const Move m({1, 2}, {1, 3});
  EXPECT_TRUE(m.equals(Move({1, 2}, {1, 3})));
  EXPECT_FALSE(m.equals(Move({1, 3}, {1, 2})));
  EXPECT_FALSE(m.equals(Move({1, 2}, {2, 2})));
}

TEST(BoardCellData, HoldsBrickAndPreset) {
  const CellData d(2, GameConfig::EMPTY);
  EXPECT_EQ(d.B, 2);
  EXPECT_EQ(d.C, -1);
}

// One of these tests overwrites a static offset in GameConfig. Without the reset in TearDown,
// later tests in the same process would measure from the changed value. TearDown also runs when an
// ASSERT ends a test early.
class BoardGeometry : public ::testing::Test {
 protected:
  void TearDown() override { GameConfig::ResetForTests(); }
};

TEST_F(BoardGeometry, SquareCentresInDesignUnits) {
  TestBoardModel m;
  struct C {
    FieldIndex f;
    int x, y;
  };
  // Squares are 58 units apart, with x following the column and y the row. Square (7,7) is
  // therefore at x = 37 + 7 * 58 = 443 and y = 140 + 7 * 58 = 546.
  const C cases[] = {{{0, 0}, 37, 140}, {{0, 1}, 95, 140}, {{1, 0}, 37, 198}, {{7, 7}, 443, 546}};
  for (const C& c : cases) {
    SCOPED_TRACE(c.f.toString());
    const auto p = m.getPointFromIndex(c.f);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    // The centre maps back to its square.
    const std::optional<FieldIndex> back = m.getIndexFromPoint(p.x, p.y);
    // This has to stop the test on failure, because the next line dereferences the optional.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.f);
  }
}

TEST_F(BoardGeometry, PointToSquare) {
  TestBoardModel m;
  struct C {
    int x, y;
    std::optional<FieldIndex> f;
  };
  // The cases fit a field whose left edge is 37 - 29 = 8 and whose top edge is 140 - 29 = 111. For
  // x = 65, (65 - 8) / 58 is still 0, and 66 gives 1. For x = 472 the result is 464 / 58 = 8, one
  // past the last column, so there is no square.
  const C cases[] = {
      {9, 112, FieldIndex(0, 0)},    // just inside the top-left corner
      {65, 168, FieldIndex(0, 0)},   // last point of square (0,0)
      {66, 169, FieldIndex(1, 1)},   // first point of square (1,1)
      {471, 574, FieldIndex(7, 7)},  // just inside the bottom-right corner
      {472, 300, std::nullopt},      // column 8
      {200, 575, std::nullopt},      // row 8
      {-100, 300, std::nullopt},     // column -1 (truncating division)
  };
  for (const C& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(m.getIndexFromPoint(c.x, c.y), c.f);
  }
}

TEST_F(BoardGeometry, SensitiveRectangleIsOpen) {
  TestBoardModel m;
  // Points exactly on an edge are outside on all four sides. The field spans 8 * 58 = 464 units,
  // from 8 to 472 across and from 111 to 575 down.
  EXPECT_FALSE(m.isPointInField(8, 300));
  EXPECT_TRUE(m.isPointInField(8.5, 300));
  EXPECT_TRUE(m.isPointInField(471.9, 300));
  EXPECT_FALSE(m.isPointInField(472, 300));
  EXPECT_FALSE(m.isPointInField(200, 111));
  EXPECT_TRUE(m.isPointInField(200, 112));
  EXPECT_TRUE(m.isPointInField(200, 574));
  EXPECT_FALSE(m.isPointInField(200, 575));
}

TEST_F(BoardGeometry, SetUpTakesTheAdaptedOffset) {
  // The offset is changed before the model is built, so the model sees 100 from its construction
  // on. It is the centre of row 0, which moves the top edge to 100 - 29 = 71; that value is
  // outside and 72 is inside.
  GameConfig::FIELD_OFFSET_Y = 100;
  TestBoardModel m;
  EXPECT_EQ(m.getPointFromIndex({2, 0}).y, 100 + 2 * 58);
  EXPECT_EQ(m.getIndexFromPoint(37, 100), FieldIndex(0, 0));
  EXPECT_FALSE(m.isPointInField(200, 71));
  EXPECT_TRUE(m.isPointInField(200, 72));
}

TEST(BoardParameters, CopiesOfTheConstants) {
  TestBoardModel m;
  EXPECT_EQ(m.m_rows_number, 8);
  EXPECT_EQ(m.m_cols_number, 8);
  EXPECT_EQ(m.m_cell_size, 58);
  EXPECT_EQ(m.m_min_deton_cells, 3);
  // These values carry through to other tests: 12000 milliseconds is the idle wait before a hint,
  // and the -100 below is the height at which the first new gem of a column starts.
  EXPECT_EQ(m.m_hint_interval, 12000);
  EXPECT_EQ(m.m_fall_delay, 2);
  EXPECT_EQ(m.m_detonation_delay, 2);
  EXPECT_EQ(m.m_new_cell_y, -100);
  EXPECT_EQ(m.m_start_drag_x, -1);
  EXPECT_EQ(m.m_start_drag_y, -1);
  EXPECT_EQ(m.m_color_bomb_probability, 70);
  EXPECT_EQ(m.m_bomb_probability, 40);
  EXPECT_EQ(m.m_bomb2X_probability, 40);
  EXPECT_EQ(m.m_bomb4X_probability, 20);
}

TEST(BoardParameters, BonusChanceRisesFromLevel30) {
  const std::pair<int, int> cases[] = {{1, 4}, {29, 4}, {30, 5}, {40, 5}};
  for (const auto& [level, chance] : cases) {
    TestBoardModel m;
    // The impossible value -1 shows that the chance really comes from the call below and is not
    // left over from construction. The level must be set before that call, since the chance is
    // derived from it: 29 still gives 4 and 30 gives 5.
    m.m_bonus_probability = -1;
    m.m_level_number = level;
    m.initFieldParameters();
    EXPECT_EQ(m.m_bonus_probability, chance) << level;
    EXPECT_EQ(m.m_cell_types, 7);
  }
}

TEST(BoardGrids, ShapeAndAccess) {
  // In a picture a digit is a gem of that type, a dot is a brick without a gem, and # is a hole
  // with no brick. The checks below tell the last two apart through isEmptyBack.
  TestBoard b(R"(
    12......
    ........
    ........
    ........
    ........
    ........
    ........
    ##.....3
  )");
  EXPECT_EQ(b.model.m_cells.rows(), 8);
  EXPECT_EQ(b.model.m_cells.cols(7), 8);
  EXPECT_EQ(b.gem(0, 1)->m_type, 2);
  EXPECT_TRUE(b.model.isEmptyCell({0, 2}));
  EXPECT_FALSE(b.model.isEmptyBack({0, 2}));
  EXPECT_TRUE(b.model.isEmptyBack({7, 0}));
  EXPECT_FALSE(b.model.isValidIndex({8, 0}));
  EXPECT_FALSE(b.model.isValidIndex({0, -1}));
  EXPECT_TRUE(b.model.isValidIndex({7, 7}));

  // The gems are kept by pointer, so the checks after the exchange compare identity and not just
  // type.
  const GemPtr g1 = b.gem(0, 0);
  const GemPtr g3 = b.gem(7, 7);
  TestBoardModel::Exchange2AryCell(b.model.m_cells, 0, 0, 7, 7);
  EXPECT_EQ(b.gem(0, 0), g3);
  EXPECT_EQ(b.gem(7, 7), g1);

  TestBoardModel::Set2AryCell(b.model.m_cells, 0, 0, nullptr);
  EXPECT_TRUE(b.model.isEmptyCell({0, 0}));
}

TEST(BoardGrids, BadIndexIsLoggedAndSkipped) {
  TestBoard b(R"(
    12......
    ........
    ........
    ........
    ........
    ........
    ........
    ........
  )");
  // The picture taken here proves that none of the bad calls below changes a square.
  const std::string before = b.picture();
  LogCapture log;
  EXPECT_EQ(TestBoardModel::Get2AryCell(b.model.m_cells, 8, 0), nullptr);
  EXPECT_EQ(TestBoardModel::Get2AryBack(b.model.m_backs, 0, -1), nullptr);
  TestBoardModel::Set2AryCell(b.model.m_cells, -1, 0, std::make_shared<boardtest::FakeGem>(4));
  TestBoardModel::Set2AryBack(b.model.m_backs, 0, 8, nullptr);
  // One end of this exchange is valid and the other is not. The whole exchange is dropped with a
  // single log entry, so (0,0) keeps its gem; the five calls together give the five entries
  // counted below.
  TestBoardModel::Exchange2AryCell(b.model.m_cells, 0, 0, 0, 8);
  EXPECT_EQ(b.picture(), before);
  EXPECT_EQ(log.count("bad index"), 5u);

  // A grid that was never sized answers null everywhere.
  TestBoardModel empty;
  EXPECT_TRUE(empty.isEmptyCell({0, 0}));
  EXPECT_TRUE(empty.isEmptyBack({0, 0}));
}

TEST(BoardPicture, RoundTripsAndRejectsBadPictures) {
  const char* pic = R"(
    1234567a
    bcdefgBL
    X.......
    ########
    ........
    ........
    ........
    ........
  )";
  TestBoard b(pic);
  EXPECT_EQ(b.picture(), TestBoard::normalise(pic));
  EXPECT_EQ(b.gem(0, 7)->m_type, 11);
  EXPECT_EQ(b.gem(1, 5)->m_type, 17);
  EXPECT_EQ(b.gem(1, 6)->m_type, 21);
  EXPECT_EQ(b.gem(2, 0)->m_type, 23);

  // The second picture gives the brick kind of each square and must mark the same holes as the
  // first. The result is a flat list in row order, so square (r, c) is at r * 8 + c: index 16 is
  // (2,0), with brick 2 and the X gem, 23.
  const std::vector<CellData> layout = boardtest::parsePicture(pic, R"(
    00000000
    11111111
    22222222
    ########
    ........
    ........
    ........
    ........
  )");
  ASSERT_EQ(layout.size(), 64u);
  EXPECT_EQ(layout[8].B, 1);
  EXPECT_EQ(layout[16].B, 2);
  EXPECT_EQ(layout[16].C, 23);
  EXPECT_EQ(layout[24].B, -1);
  EXPECT_EQ(layout[24].C, -1);

  EXPECT_THROW(boardtest::parsePicture("1234567\n"), std::invalid_argument);
  // Seven line breaks before one full row do not stand in for the seven other rows.
  EXPECT_THROW(boardtest::parsePicture(std::string(7, '\n') + "12345678"), std::invalid_argument);
  // Seven plain rows complete the shape. The accepted picture below proves that shape valid, so
  // the two rejections after it come from the first row: an unknown letter, then a hole where the
  // other picture has a brick.
  std::string sevenRows;
  for (int r = 0; r < 7; ++r) sevenRows += "........\n";
  EXPECT_NO_THROW(boardtest::parsePicture("1.......\n" + sevenRows));
  EXPECT_THROW(boardtest::parsePicture("z.......\n" + sevenRows), std::invalid_argument);
  EXPECT_THROW(boardtest::parsePicture("#.......\n" + sevenRows, "0.......\n" + sevenRows),
               std::invalid_argument);
}

}  // namespace
