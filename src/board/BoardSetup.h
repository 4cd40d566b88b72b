#pragma once

// Set-up: bricks and preset gems from the level layout, then a random fill with no line of
// three and at least three distinct swaps, drawn again from the presets until it has them.

#include "board/BoardModel.h"

template <GemHandle GemRef, BackHandle BackRef>
bool BoardModel<GemRef, BackRef>::initField(const std::vector<CellData>& levelData) {
  m_backs.clear();
  m_cells.clear();
  initArys(m_backs, m_rows_number, m_cols_number);
  initArys(m_cells, m_rows_number, m_cols_number);
  const size_t squares = static_cast<size_t>(m_rows_number) * static_cast<size_t>(m_cols_number);
  if (levelData.size() < squares) {
    scene::Log::error("initField===layout has ", levelData.size(), " squares, not ", squares);
    return false;
  }

  for (int r = 0; r < m_rows_number; ++r) {
    for (int c = 0; c < m_cols_number; ++c) {
      // The layout runs row by row: on a board of 8 columns, row 2, column 3 is entry 19. Entries
      // past the last square are not read.
      const CellData& d = levelData[static_cast<size_t>(r * m_cols_number + c)];
      const DesignPoint p = getPointFromIndex(FieldIndex(r, c));
      if (d.B != GameConfig::EMPTY) {
        // The B values add up to the total that checkDetonation divides by to report progress.
        m_backs_detonations_num += d.B;
        BackRef back = services.makeBack ? services.makeBack(d.B, static_cast<float>(p.x),
                                                             static_cast<float>(p.y))
                                         : BackRef();
        if (!back) scene::Log::error("initField===no brick made at ", r, ",", c);
        Set2AryBack(m_backs, r, c, std::move(back));
      }
      if (d.C != GameConfig::EMPTY) {
        Set2AryCell(m_cells, r, c, makeGemAt(d.C, FieldIndex(r, c)));
      }
    }
  }

  const CellGrid saved = m_cells;
  for (int attempt = 0; attempt < kMaxFillAttempts; ++attempt) {
    generateInitCells();
    fillPossibleMoves();
    // Every swap is listed from both ends: six entries are three distinct swaps.
    if (m_possible_moves.size() / 2 > 2) return true;
    for (int r = 0; r < m_rows_number; ++r) {
      for (int c = 0; c < m_cols_number; ++c) {
        // Drawn gems are disposed of while the grid still holds them. A gem equal to the saved one
        // on its square is a preset and has to live on for the next attempt.
        const GemRef g = Get2AryCell(m_cells, r, c);
        if (g && !(g == Get2AryCell(saved, r, c))) g->Dispose();
      }
    }
    restoreStartCells(saved);
  }
  scene::Log::error("initField===no fill with three swaps after ", kMaxFillAttempts,
                    " attempts, level ", m_level_number);
  m_possible_moves = {};
  return false;
}

template <GemHandle GemRef, BackHandle BackRef>
bool BoardModel<GemRef, BackRef>::restoreField(const std::vector<CellData>& levelData,
                                               const std::vector<int>& bricksLeft,
                                               const std::vector<int>& gems) {
  m_backs.clear();
  m_cells.clear();
  initArys(m_backs, m_rows_number, m_cols_number);
  initArys(m_cells, m_rows_number, m_cols_number);
  const size_t squares = static_cast<size_t>(m_rows_number) * static_cast<size_t>(m_cols_number);
  if (levelData.size() < squares || bricksLeft.size() < squares || gems.size() < squares) {
    scene::Log::error("restoreField===fewer than ", squares, " squares");
    return false;
  }
  for (int r = 0; r < m_rows_number; ++r) {
    for (int c = 0; c < m_cols_number; ++c) {
      const size_t k = static_cast<size_t>(r * m_cols_number + c);
      const DesignPoint p = getPointFromIndex(FieldIndex(r, c));
      if (levelData[k].B != GameConfig::EMPTY) {
        m_backs_detonations_num += levelData[k].B;
        BackRef back = services.makeBack ? services.makeBack(bricksLeft[k], static_cast<float>(p.x),
                                                             static_cast<float>(p.y))
                                         : BackRef();
        if (!back) scene::Log::error("restoreField===no brick made at ", r, ",", c);
        Set2AryBack(m_backs, r, c, std::move(back));
      }
      if (gems[k] != GameConfig::EMPTY)
        Set2AryCell(m_cells, r, c, makeGemAt(gems[k], FieldIndex(r, c)));
    }
  }
  fillPossibleMoves();
  return true;
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::generateInitCells() {
  for (int r = 0; r < m_rows_number; ++r) {
    for (int c = 0; c < m_cols_number; ++c) {
      const FieldIndex F(r, c);
      // Squares without a brick get no gem, and a preset gem keeps its place.
      if (isEmptyBack(F) || !isEmptyCell(F)) continue;
      Set2AryCell(m_cells, r, c, makeGemAt(drawTypeWithoutLine(F), F));
    }
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::restoreStartCells(const CellGrid& saved) {
  // Empty squares are copied back too, which is what takes the drawn gems out of the grid.
  for (int r = 0; r < m_rows_number; ++r)
    for (int c = 0; c < m_cols_number; ++c) Set2AryCell(m_cells, r, c, Get2AryCell(saved, r, c));
}

// A gem on square F, its object named "row_col".
template <GemHandle GemRef, BackHandle BackRef>
GemRef BoardModel<GemRef, BackRef>::makeGemAt(int type, const FieldIndex& F) {
  const DesignPoint p = getPointFromIndex(F);
  GemRef gem = services.makeCell
                   ? services.makeCell(type, static_cast<float>(p.x), static_cast<float>(p.y),
                                       std::to_string(F.I) + "_" + std::to_string(F.J))
                   : GemRef();
  if (!gem) scene::Log::error("initField===no gem made at", F.toString());
  return gem;
}
