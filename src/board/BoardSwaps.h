/*
 * Turns presses and drags into swaps and follows each swap until it may start a wave.
 * mouseDownHandler picks the first gem. A second tap, or mouseDragHandle through
 * SetSecondCellAndMove, picks the other and calls processMove. That starts both animations and
 * stores the two squares in m_moved_cells, with their count in m_moved_cells_num. cellMoveHandler
 * has to be called once for each of the two gems when its move ends; the second call drops the
 * selection, looks for lines and bonuses at both squares and hands over to checkDetonation.
 */
#pragma once

// Input and swaps: taps and drags on the board pick two neighbouring gems; a valid swap
// exchanges them in the grid at once, an invalid one only animates there and back.

#include <cmath>

#include "board/BoardModel.h"

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::mouseDownHandler(double x, double y) {
  if (m_paused || !atRest()) return;
  if (!isPointInField(x, y)) return;
  m_last_move_time = nowMs();
  if (m_first_hint_cell || m_second_hint_cell) resetHint();

  // Floor rounds down below zero as well: -0.5 becomes -1, where a plain cast would give 0.
  const int px = static_cast<int>(std::floor(x));
  const int py = static_cast<int>(std::floor(y));
  const std::optional<FieldIndex> P = getIndexFromPoint(px, py);
  if (!P || isEmptyBack(*P) || isEmptyCell(*P)) return;
  const GemRef gem = cellAt(*P);

  if (!m_first_cell && !m_second_cell) {
    m_first_cell = gem;
    gem->select();
    m_drag_enabled = true;
    m_mouse_clicked = true;
    m_start_drag_x = P->I;
    m_start_drag_y = P->J;
  } else if (m_first_cell && !m_second_cell) {
    m_drag_enabled = true;
    m_second_cell = gem;
    gem->select();
    // Runs before the click flag is set, because processMove clears that flag when a swap starts.
    // A second tap on the same gem or on one that is no neighbour drops both selections; it does
    // not start a new pick from the tapped gem.
    processMove();
    m_mouse_clicked = true;
    // The design point, not the square: the board starts at x = 8, so no row matches it and no
    // drag swap can follow a second tap.
    m_start_drag_x = px;
    m_start_drag_y = py;
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::mouseDragHandle(double x, double y) {
  if (!m_drag_enabled) return;
  const int R = m_start_drag_x;
  const int C = m_start_drag_y;
  if (!isPointInField(x, y)) return;
  const std::optional<FieldIndex> P =
      getIndexFromPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
  if (!P || isEmptyBack(*P) || isEmptyCell(*P)) return;
  // R and C are the square of the press, P the one under the pointer now. From (2,3), square (2,4)
  // passes and (3,4) does not.
  const bool neighbour = (R == P->I + 1 && C == P->J) || (P->I - R == 1 && C == P->J) ||
                         (R == P->I && (P->J - C == 1 || C == P->J + 1));
  if (!neighbour) return;  // diagonal or farther: the drag stays armed
  SetSecondCellAndMove(*P);
  // Disarmed after one try, so a single press leads to at most one drag swap.
  m_drag_enabled = false;
  m_mouse_clicked = false;
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::mouseUpHandler() {
  // The first gem stays selected on release, which is what lets a second tap complete the swap.
  m_drag_enabled = false;
  m_mouse_clicked = false;
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::SetSecondCellAndMove(const FieldIndex& F) {
  m_second_cell = cellAt(F);
  processMove();
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::processMove() {
  const GemRef a = m_first_cell;
  const GemRef b = m_second_cell;
  if (!a || !b) {
    scene::Log::warn("processMove===a gem of the swap is gone");
    resetSelection();
    return;
  }
  // Tapping the same gem twice just deselects it, and two bonus gems are not swapped with each
  // other.
  if (a == b || (CellRules::isBonus(a->getType()) && CellRules::isBonus(b->getType()))) {
    resetSelection();
    return;
  }
  // Positions are looked up in the grid, so a gem that has left it since it was picked cancels the
  // swap.
  const std::optional<FieldIndex> P = getCellIndex(a);
  const std::optional<FieldIndex> Q = getCellIndex(b);
  const std::optional<Line> near = P ? getPotentialMoves(*P) : std::nullopt;
  if (!P || !Q || !near || !isListContainsIndex(*near, *Q)) {
    resetSelection();
    return;
  }

  const bool ok = isCorrectMove(Move(*P, *Q));
  tellObserver([&](BoardObserver& o) { o.swapTried(*P, *Q, ok); });
  if (P->I == Q->I) {
    // With P in column 4 and Q in column 3, a moves left and b moves right.
    const bool pRight = P->J > Q->J;
    a->move(pRight ? GameConfig::LEFT : GameConfig::RIGHT, !ok);
    b->move(pRight ? GameConfig::RIGHT : GameConfig::LEFT, !ok);
  } else {
    const bool pBelow = P->I > Q->I;
    a->move(pBelow ? GameConfig::UP : GameConfig::DOWN, !ok);
    b->move(pBelow ? GameConfig::DOWN : GameConfig::UP, !ok);
  }
  if (ok) Exchange2AryCell(m_cells, P->I, P->J, Q->I, Q->J);

  // Squares are stored, not gems: after a valid swap the gem on P is the one that came from Q. The
  // selection is only paused here and is dropped in cellMoveHandler.
  m_moved_cells = {*P, *Q};
  m_moved_cells_num = static_cast<int>(m_moved_cells.size());
  m_mouse_clicked = false;
  pauseSelection();
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::cellMoveHandler() {
  if (m_moved_cells_num <= 0) {
    scene::Log::warn("cellMoveHandler===no swap under way");
    return;
  }
  // The first gem to arrive only lowers the count from 2 to 1; the work below waits for the
  // second.
  if (--m_moved_cells_num > 0) return;
  if (m_moved_cells.size() < 2) {
    scene::Log::warn("cellMoveHandler===swap without two squares");
    m_moved_cells = {};
    return;
  }
  const FieldIndex P = m_moved_cells[0];
  const FieldIndex Q = m_moved_cells[1];
  const GemRef p = cellAt(P);
  const GemRef q = cellAt(Q);
  m_moved_cells = {};
  resetSelection();

  // An ordinary bonus goes off without needing a line, while a color bomb takes the line check
  // like a plain gem. An invalid swap passes through here as well.
  if (p && CellRules::isOrdinaryBonus(p->getType()))
    launchOrdinaryBonus(P);
  else
    checkCellForDetonation(P);
  if (q && CellRules::isOrdinaryBonus(q->getType()))
    launchOrdinaryBonus(Q);
  else
    checkCellForDetonation(Q);
  // Called once after both squares, so whatever they set off bursts as one wave.
  checkDetonation();
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::resetSelection() {
  const GemRef a = m_first_cell;
  const GemRef b = m_second_cell;
  m_first_cell = GemRef();
  m_second_cell = GemRef();
  if (a && a->isSelected()) a->deselect();
  if (b && b->isSelected()) b->deselect();
  // While the pointer is down the drag origin is kept. Otherwise it becomes (-1,-1), which borders
  // no square of the board.
  if (!m_mouse_clicked) {
    m_start_drag_x = -1;
    m_start_drag_y = -1;
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::pauseSelection() {
  if (const GemRef a = m_first_cell) a->pauseSelection();
  if (const GemRef b = m_second_cell) b->pauseSelection();
}

template <GemHandle GemRef, BackHandle BackRef>
std::optional<FieldIndex> BoardModel<GemRef, BackRef>::getCellIndex(const GemRef& C) const {
  if (!C) return std::nullopt;
  // Scans the whole grid for this very gem; an empty result means it is no longer on the board.
  for (int r = 0; r < m_rows_number; ++r)
    for (int c = 0; c < m_cols_number; ++c)
      if (const GemRef g = Get2AryCell(m_cells, r, c); g && g == C) return FieldIndex(r, c);
  return std::nullopt;
}
