/*
 * Drives the board with taps, presses and drags, and checks selection, hint and swap up to the
 * wave that a swap sets off. A press selects a gem; a second tap or a drag onto a neighbour starts
 * both gems moving, and cellMoveHandler must then be called once for each of the two before the
 * board reacts. A swap that achieves nothing leaves the squares alone, while a good one exchanges
 * them before the movement ends. The fake clock counts seconds and the board's last move time
 * milliseconds, so 2 reads as 2000.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/BoardPicture.h"
#include "board/FieldIndex.h"
#include "board/GameConfig.h"

using boardtest::GemPtr;
using boardtest::TestBoard;

namespace {

// (1,4)<->(2,4) makes a line of three 1s in row 1; (2,0)<->(2,1) makes nothing.
// The bomb at (4,0) has ordinary neighbours; row 6 holds pairs of bonuses.
constexpr const char* kInput = R"(
  12#.3456
  34115671
  56721234
  71234567
  B4......
  5.......
  ab.Bc.LX
  ........
)";

// Sets up a shown hint by hand: both cells stored on the board and both gems marked. The time is
// 1000, so a handler that restarts the wait with the clock at 2 seconds leaves a visible 2000.
void showHint(TestBoard& t) {
  t.model.m_first_hint_cell = t.gem(0, 0);
  t.model.m_second_hint_cell = t.gem(0, 1);
  t.gem(0, 0)->hint();
  t.gem(0, 1)->hint();
  t.model.m_last_move_time = 1000;
}
// Not the opposite of hintCleared: a hint taken down only in part, say with the cells dropped but
// a gem still marked, makes both functions return false.
bool hintShown(const TestBoard& t) {
  return t.model.m_first_hint_cell && t.model.m_second_hint_cell && t.gem(0, 0)->m_hinted &&
         t.gem(0, 1)->m_hinted;
}
// Needs all four traces gone. It looks at (0,0) and (0,1), the squares showHint uses, so the gems
// there must stay in place during a test.
bool hintCleared(const TestBoard& t) {
  return !t.model.m_first_hint_cell && !t.model.m_second_hint_cell && !t.gem(0, 0)->m_hinted &&
         !t.gem(0, 1)->m_hinted;
}
// No gem selected, by the board or on the gems.
bool nothingSelected(const TestBoard& t) {
  if (t.model.m_first_cell || t.model.m_second_cell) return false;
  // The board's two cells and the marks on the gems are separate state, so both are looked at.
  // Holes and empty squares have no gem and are passed over.
  for (int r = 0; r < boardtest::kRows; ++r)
    for (int c = 0; c < boardtest::kCols; ++c)
      if (const GemPtr g = t.gem(r, c); g && g->m_selected) return false;
  return true;
}
// Asks the gems as well as the board's list, because the list is emptied again when a swap ends
// and would then look as if nothing had happened.
bool nothingMoved(const TestBoard& t) {
  for (int r = 0; r < boardtest::kRows; ++r)
    for (int c = 0; c < boardtest::kCols; ++c)
      if (const GemPtr g = t.gem(r, c); g && !g->moves.empty()) return false;
  return t.model.m_moved_cells.empty();
}

TEST(BoardInput, APressIsIgnoredWhileTheBoardIsBusy) {
  struct Case {
    const char* name;
    void (*busy)(TestBoard&);
  };
  // Each case sets a single state, so a failure names the state that let the press through. The
  // three lists need only be non-empty: (5,5) holds no gem in the picture.
  const Case cases[] = {
      {"gems swapping",
       [](TestBoard& t) {
         t.model.m_moved_cells = {{5, 5}};
       }},
      {"gems exploding",
       [](TestBoard& t) {
         t.model.m_detonated_cells = {{5, 5}};
       }},
      {"gems falling",
       [](TestBoard& t) {
         t.model.m_falled_cells = {{5, 5}};
       }},
      {"paused", [](TestBoard& t) { t.model.m_paused = true; }},
  };
  for (const Case& k : cases) {
    TestBoard t(kInput);
    t.seconds = 2;
    k.busy(t);
    showHint(t);

    // A press that was handled would select the gem, enable dragging, take down the hint and move
    // the time to 2000.
    t.press(2, 0);
    EXPECT_FALSE(t.model.m_first_cell) << k.name;
    EXPECT_FALSE(t.gem(2, 0)->m_selected) << k.name;
    EXPECT_FALSE(t.model.m_drag_enabled) << k.name;
    EXPECT_TRUE(hintShown(t)) << k.name;
    EXPECT_EQ(t.model.m_last_move_time, 1000) << k.name;
  }
}

TEST(BoardInput, APressOffTheGemsOnlyClearsAShownHint) {
  struct Case {
    const char* name;
    double x, y;
    bool clearsHint;
  };
  // This board only supplies the coordinates; each case runs on a fresh one.
  TestBoard b(kInput);
  const auto hole = b.model.getPointFromIndex({0, 2});
  const auto empty = b.model.getPointFromIndex({0, 3});
  // A press on the board with no gem under it still counts as activity and restarts the hint wait;
  // a press beside the board does not.
  const Case cases[] = {
      {"hole", static_cast<double>(hole.x), static_cast<double>(hole.y), true},
      {"empty square", static_cast<double>(empty.x), static_cast<double>(empty.y), true},
      {"left of the board", 2.0, static_cast<double>(hole.y), false},
  };
  for (const Case& k : cases) {
    TestBoard t(kInput);
    t.seconds = 2;
    showHint(t);
    t.model.mouseDownHandler(k.x, k.y);
    // Both are asked because a half-cleared hint is neither shown nor cleared, and would pass one
    // of these two checks.
    EXPECT_EQ(hintCleared(t), k.clearsHint) << k.name;
    EXPECT_NE(hintShown(t), k.clearsHint) << k.name;
    EXPECT_EQ(t.model.m_last_move_time, k.clearsHint ? 2000 : 1000) << k.name;
    EXPECT_FALSE(t.model.m_first_cell) << k.name;
    EXPECT_FALSE(t.model.m_drag_enabled) << k.name;
  }
}

TEST(BoardInput, AFirstTapSelectsAndClearsTheHint) {
  TestBoard b(kInput);
  b.seconds = 2;
  showHint(b);
  b.tap(2, 0);
  EXPECT_TRUE(hintCleared(b));
  EXPECT_EQ(b.model.m_last_move_time, 2000);
  EXPECT_EQ(b.model.m_first_cell, b.gem(2, 0));
  EXPECT_TRUE(b.gem(2, 0)->m_selected);
  EXPECT_TRUE(nothingMoved(b));
}

TEST(BoardInput, ATapOnANonNeighbourDropsBoth) {
  TestBoard b(kInput);
  b.tap(2, 0);
  // (3,3) is one row and three columns away. The second gem does not become a new first selection
  // either: nothing stays selected.
  b.tap(3, 3);
  EXPECT_TRUE(nothingSelected(b));
  EXPECT_TRUE(nothingMoved(b));
}

TEST(BoardInput, TappingTheSameGemTwiceDeselectsIt) {
  TestBoard b(kInput);
  b.tap(2, 0);
  b.tap(2, 0);
  EXPECT_TRUE(nothingSelected(b));
  EXPECT_TRUE(nothingMoved(b));
  // The next tap starts a new selection.
  b.tap(2, 1);
  EXPECT_EQ(b.model.m_first_cell, b.gem(2, 1));
  EXPECT_TRUE(nothingMoved(b));
}

// The 5 at (2,0) and the 6 at (2,1) form no line in each other's place, so the gems only act out
// the exchange while the squares keep their owners.
TEST(BoardInput, AnInvalidSwapGoesThereAndBack) {
  TestBoard b(kInput);
  b.seconds = 2;
  const std::string before = b.picture();
  const GemPtr first = b.gem(2, 0);
  const GemPtr second = b.gem(2, 1);
  b.tap(2, 0);
  b.tap(2, 1);

  using Step = std::pair<int, bool>;
  // The flag of a step is true when the gem has to come back; a swap that stands records false.
  EXPECT_EQ(first->moves, (std::vector<Step>{{GameConfig::RIGHT, true}}));
  EXPECT_EQ(second->moves, (std::vector<Step>{{GameConfig::LEFT, true}}));
  EXPECT_EQ(b.picture(), before);
  EXPECT_EQ(b.gem(2, 0), first);
  EXPECT_EQ(b.model.m_moved_cells, (std::vector<FieldIndex>{{2, 0}, {2, 1}}));
  EXPECT_EQ(b.model.m_moved_cells_num, 2);
  // The selectors stay but stop pulsing while the gems move.
  EXPECT_TRUE(first->m_selected && first->selectorPaused);
  EXPECT_TRUE(second->m_selected && second->selectorPaused);

  // The clock moves on before the gems stop. After the first call the time is still 2000 and both
  // squares are still listed; only the second call, for the last gem to stop, ends the swap and
  // sets 3500.
  b.seconds = 3.5;
  b.model.cellMoveHandler();
  EXPECT_EQ(b.model.m_moved_cells.size(), 2u);
  EXPECT_EQ(b.model.m_last_move_time, 2000);
  b.model.cellMoveHandler();
  EXPECT_TRUE(b.model.m_moved_cells.empty());
  EXPECT_TRUE(nothingSelected(b));
  EXPECT_TRUE(b.model.m_detonated_cells.empty());
  EXPECT_EQ(b.model.m_last_move_time, 3500);  // the hint wait restarts
  EXPECT_TRUE(b.sounds.empty());
  EXPECT_EQ(b.picture(), before);
}

TEST(BoardInput, EachGemMovesTowardsTheOther) {
  struct Case {
    FieldIndex first, second;
    int firstDir, secondDir;
  };
  // Rows grow downwards, so a first gem going from (3,1) to (2,1) moves UP and the other DOWN.
  // Both pairs are tapped in both orders, since the directions must follow the order of the taps.
  const Case cases[] = {
      {{2, 1}, {2, 0}, GameConfig::LEFT, GameConfig::RIGHT},
      {{2, 0}, {2, 1}, GameConfig::RIGHT, GameConfig::LEFT},
      {{3, 1}, {2, 1}, GameConfig::UP, GameConfig::DOWN},
      {{2, 1}, {3, 1}, GameConfig::DOWN, GameConfig::UP},
  };
  for (const Case& k : cases) {
    TestBoard t(kInput);
    const GemPtr a = t.gem(k.first);
    const GemPtr c = t.gem(k.second);
    t.tap(k.first.I, k.first.J);
    t.tap(k.second.I, k.second.J);
    ASSERT_EQ(a->moves.size(), 1u);
    ASSERT_EQ(c->moves.size(), 1u);
    EXPECT_EQ(a->moves[0].first, k.firstDir);
    EXPECT_EQ(c->moves[0].first, k.secondDir);
  }
}

TEST(BoardInput, AValidSwapExchangesAtOnceAndDetonatesWhenBothStop) {
  TestBoard b(kInput);
  const GemPtr five = b.gem(1, 4);
  const GemPtr one = b.gem(2, 4);
  b.tap(1, 4);
  b.tap(2, 4);
  using Step = std::pair<int, bool>;
  EXPECT_EQ(five->moves, (std::vector<Step>{{GameConfig::DOWN, false}}));
  EXPECT_EQ(one->moves, (std::vector<Step>{{GameConfig::UP, false}}));
  // The squares change hands on the second tap, while the gems are still moving, so the later
  // search for lines already sees the new places.
  EXPECT_EQ(b.gem(1, 4), one);
  EXPECT_EQ(b.gem(2, 4), five);

  // One gem stopping is not enough. On the second call row 1 reads 3 4 1 1 1 6 7 1, and the 1s in
  // columns 2 to 4 form the wave. The 5, now at (2,4), has a 2 on either side and adds nothing.
  b.model.cellMoveHandler();
  EXPECT_TRUE(b.model.m_detonated_cells.empty());
  b.model.cellMoveHandler();
  EXPECT_EQ(b.model.m_detonated_cells, (std::vector<FieldIndex>{{1, 2}, {1, 3}, {1, 4}}));
  EXPECT_TRUE(nothingSelected(b));
}

TEST(BoardInput, ADiagonalDragWaitsForAnOrthogonalNeighbour) {
  TestBoard b(kInput);
  const GemPtr five = b.gem(1, 4);
  const GemPtr one = b.gem(2, 4);
  b.press(1, 4);
  b.drag(2, 5);  // diagonal
  b.drag(3, 4);  // two rows down
  b.drag(0, 3);  // an empty square
  // Unsuitable squares are passed over without ending the drag, so the pointer may cut a corner
  // and still reach a proper neighbour.
  EXPECT_TRUE(nothingMoved(b));
  EXPECT_TRUE(b.model.m_drag_enabled);
  EXPECT_EQ(b.model.m_first_cell, five);

  b.drag(2, 4);
  EXPECT_EQ(five->moves.size(), 1u);
  EXPECT_EQ(one->moves.size(), 1u);
  EXPECT_EQ(b.gem(2, 4), five);
  // Dragging ends as soon as the swap starts. The 5 now stands at (2,4), right above (3,4), so a
  // drag still enabled could take that square as its next neighbour.
  EXPECT_FALSE(b.model.m_drag_enabled);
  EXPECT_FALSE(b.model.m_mouse_clicked);
  // Dragging on does not start a second swap.
  b.drag(3, 4);
  EXPECT_EQ(five->moves.size(), 1u);
}

TEST(BoardInput, TwoBonusesNeverSwap) {
  struct Case {
    const char* name;
    FieldIndex a, c;
  };
  const Case cases[] = {
      {"two colour bombs", {6, 0}, {6, 1}},
      {"bomb and colour bomb", {6, 3}, {6, 4}},
      {"line bomb and cross bomb", {6, 6}, {6, 7}},
  };
  for (const Case& k : cases) {
    // Tapping and dragging are two ways into a swap, so the ban is tried on both.
    for (const bool byDrag : {false, true}) {
      TestBoard t(kInput);
      const std::string before = t.picture();
      if (byDrag) {
        t.press(k.a.I, k.a.J);
        t.drag(k.c.I, k.c.J);
      } else {
        t.tap(k.a.I, k.a.J);
        t.tap(k.c.I, k.c.J);
      }
      EXPECT_TRUE(t.gem(k.a)->moves.empty() && t.gem(k.c)->moves.empty())
          << k.name << " drag " << byDrag;
      // Unlike a swap that makes no line, this one is not even acted out: no gem moves, and both
      // selections drop at once.
      EXPECT_TRUE(t.model.m_moved_cells.empty()) << k.name;
      EXPECT_FALSE(t.model.m_first_cell || t.model.m_second_cell) << k.name;
      EXPECT_FALSE(t.gem(k.a)->m_selected || t.gem(k.c)->m_selected) << k.name;
      EXPECT_EQ(t.picture(), before) << k.name;
    }
  }
}

TEST(BoardInput, ABombDraggedOntoAGemGoesOffWhereItLands) {
  TestBoard b(kInput);
  const GemPtr bomb = b.gem(4, 0);
  const GemPtr four = b.gem(4, 1);
  b.press(4, 0);
  b.drag(4, 1);
  using Step = std::pair<int, bool>;
  // The exchange makes no line, yet the flag is false: moving a bomb is reason enough for the swap
  // to stand.
  EXPECT_EQ(bomb->moves, (std::vector<Step>{{GameConfig::RIGHT, false}}));
  EXPECT_EQ(four->moves, (std::vector<Step>{{GameConfig::LEFT, false}}));
  EXPECT_EQ(b.gem(4, 1), bomb);

  b.model.cellMoveHandler();
  b.model.cellMoveHandler();
  // The points show at (4,1), where the bomb was dragged, not at (4,0), where it started. Its
  // block covers rows 3 to 5 and columns 0 to 2, and (4,0) now holds the 4 that changed places
  // with it.
  const auto at = b.model.getPointFromIndex({4, 1});
  ASSERT_EQ(b.popups.size(), 1u);
  EXPECT_EQ(b.popups[0].points, 50);
  EXPECT_EQ(b.popups[0].x, at.x);
  EXPECT_EQ(b.popups[0].y, at.y);
  // The bomb's square first, then its block row by row; empty squares are skipped.
  EXPECT_EQ(b.model.m_detonated_cells,
            (std::vector<FieldIndex>{{4, 1}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {5, 0}}));
}

}  // namespace
