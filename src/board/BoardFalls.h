/*
 * Updates the grid at once and lets the gems catch up on screen, so during a fall the model
 * already holds the final layout. Existing gems move down first, then new ones fill what is left,
 * and both steps record their target squares in m_falled_cells. That list sets the start delays
 * and the number of landings to wait for. Each cellFallHandler call counts one landing, and the
 * last one checks the recorded squares for lines.
 */
#pragma once

// Falling and refilling: the gems above each gap fall through holes onto the lowest brick
// square, new gems drop in from above the board, and the last one to land starts the next
// look for lines.

#include "board/BoardModel.h"

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::checkFall() {
  // Lower gems first, so every gap moves up to the top of its column.
  for (int r = m_rows_number - 2; r >= 0; --r)
    for (int c = 0; c < m_cols_number; ++c)
      if (hasBackAndCell(FieldIndex(r, c))) checkCellForFall(FieldIndex(r, c));
  checkForNewCells();

  // More than 10 falling gems start at half the spacing. With a delay of 4, ten gems start at 1,
  // 5, 9 up to 37, and eleven at 1, 3, 5 up to 21.
  const int step = m_falled_cells.size() > 10 ? m_fall_delay / 2 : m_fall_delay;
  int d = 1;
  for (const FieldIndex& F : m_falled_cells) {
    if (const GemRef g = cellAt(F)) g->setFallDelay(d);
    d += step;
  }
  m_falled_cells_num = static_cast<int>(m_falled_cells.size());
  // Nothing to fall (a wave of gems that all stay): no gem will land to end the wave.
  if (m_falled_cells_num == 0) {
    // A count of 1 passes the handler's guard and drops to 0, which ends the wave at once.
    m_falled_cells_num = 1;
    cellFallHandler();
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::checkCellForFall(const FieldIndex& F) {
  std::optional<FieldIndex> T;
  // The walk passes over holes and stops at the first gem, keeping the lowest brick square. From
  // row 2, with a hole at 3, a brick at 4 and a gem at 5, the target is row 4, two squares down.
  for (FieldIndex Q(F.I + 1, F.J); isValidIndex(Q) && isEmptyCell(Q); ++Q.I)
    if (!isEmptyBack(Q)) T = Q;
  if (!T) return;  // only holes below: the gem stays
  const GemRef g = cellAt(F);
  Set2AryCell(m_cells, F.I, F.J, GemRef());
  Set2AryCell(m_cells, T->I, T->J, g);
  m_falled_cells.push_back(*T);
  g->fall(static_cast<float>((T->I - F.I) * m_cell_size), 1);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::checkForNewCells() {
  for (int c = 0; c < m_cols_number; ++c) checkColumnForNewCells(c);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::checkColumnForNewCells(int col) {
  // Each pass fills the lowest free brick square open from the top, so the gap shrinks until none
  // is left. Each further gem starts one square higher, which keeps them from overlapping.
  for (int a = 0;; ++a) {
    std::optional<FieldIndex> P;
    for (FieldIndex Q(0, col); isValidIndex(Q) && isEmptyCell(Q); ++Q.I)
      if (!isEmptyBack(Q)) P = Q;
    if (!P) return;
    const int t = generateNewCellType(*P);
    const float x = static_cast<float>(m_field_offset_x + col * m_cell_size);
    const float y = static_cast<float>(m_new_cell_y - a * m_cell_size);
    const GemRef g = services.makeCell ? services.makeCell(t, x, y, std::string()) : GemRef();
    if (!g) {
      scene::Log::error("checkColumnForNewCells===no gem made for column===", col);
      // The square is still empty here, so going on would pick it again without end.
      return;
    }
    // The distance runs from the start point to the square's centre: offset 100, row 3, size 40
    // and y -20 give 220 + 20 = 240.
    g->fall(static_cast<float>(m_field_offset_y + P->I * m_cell_size) - y, 1);
    Set2AryCell(m_cells, P->I, P->J, g);
    if (m_paused) g->pause();
    m_falled_cells.push_back(*P);
  }
}

template <GemHandle GemRef, BackHandle BackRef>
int BoardModel<GemRef, BackRef>::generateNewCellType(const FieldIndex& F) {
  const int r = randomRange(1, 101);
  // Draws run from 1 to 100, so a probability of 4 means 4 %. In the second draw, 70 gives a
  // colour bomb for 1 to 70 and another bomb for 71 to 100.
  if (r <= m_bonus_probability && isBonusCorrect(F)) {
    const int s = randomRange(1, 101);
    return s > m_color_bomb_probability ? generateBombType() : generateColorBombType();
  }
  return drawTypeWithoutLine(F);
}

template <GemHandle GemRef, BackHandle BackRef>
int BoardModel<GemRef, BackRef>::drawTypeWithoutLine(const FieldIndex& F) {
  int t = GameConfig::CELL1;
  for (int tries = 0; tries < kMaxTypeDraws; ++tries) {
    t = generateOrdinaryCellType();
    if (lengthOf(getVertMatches(F, true, t)) < m_min_deton_cells &&
        lengthOf(getHorizMatches(F, true, t)) < m_min_deton_cells)
      return t;
  }
  scene::Log::warn("drawTypeWithoutLine===every draw makes a line at", F.toString());
  // After the last try the final draw is used even though it makes a line, so a gem is still
  // supplied.
  return t;
}

template <GemHandle GemRef, BackHandle BackRef>
bool BoardModel<GemRef, BackRef>::isBonusCorrect(const FieldIndex& F) const {
  if (!isValidIndex(F) || isEmptyBack(F)) return false;
  for (const FieldIndex& Q : getNearestCells(F))
    if (const GemRef g = cellAt(Q); g && CellRules::isBonus(g->getType())) return false;
  return true;
}

template <GemHandle GemRef, BackHandle BackRef>
int BoardModel<GemRef, BackRef>::generateOrdinaryCellType() {
  // The upper bound is exclusive, so the + 1 lets the last type be drawn: 7 types give 1 to 7.
  return randomRange(1, m_cell_types + 1);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::cellFallHandler() {
  if (m_falled_cells_num <= 0) {
    scene::Log::warn("cellFallHandler===no fall under way");
    return;
  }
  if (--m_falled_cells_num > 0) return;
  for (const FieldIndex& F : m_falled_cells) checkCellForDetonation(F);
  // checkFall appends to this list and counts its size, so leftover squares would make the next
  // wave wait for landings that never come.
  m_falled_cells = {};
  // Restarts the idle time that checkTime measures, so the hint interval runs from the settling.
  m_last_move_time = nowMs();
  fillPossibleMoves();
  checkDetonation();
}
