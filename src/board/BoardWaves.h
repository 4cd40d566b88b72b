#pragma once

// Waves and scoring: the lines through the squares that changed, everything set-off bombs
// reach, the bonus a long line or a crossing leaves behind, the points and the brick hits.

#include <algorithm>

#include "board/BoardModel.h"

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::checkCellForDetonation(const FieldIndex& F) {
  const std::optional<Line> V = getVertMatches(F, false, 0);
  const std::optional<Line> H = getHorizMatches(F, false, 0);
  const int v = lengthOf(V);
  const int h = lengthOf(H);
  const int min = m_min_deton_cells;
  // Two landed gems of one line both examine it; the line scores once, as in a swap's wave.
  const bool vScores = v >= min && !scoredInWave(*V);
  const bool hScores = h >= min && !scoredInWave(*H);

  if (v >= min) {
    // A crossing counts the shared square twice.
    if (vScores) scoreLine(*V, v + (hScores ? h : 0));
    addLineToWave(*V);
  }
  if (h >= min) {
    if (hScores && !vScores) scoreLine(*H, h);
    addLineToWave(*H);
  }
  if (vScores) m_scored_cells.insert(m_scored_cells.end(), V->begin(), V->end());
  if (hScores) m_scored_cells.insert(m_scored_cells.end(), H->begin(), H->end());

  if (v >= min && h >= min) {
    if (const GemRef g = cellAt(F)) g->survive(generateXBombType());
  } else if (v >= min + 1) {
    markBonus(*V, v);
  } else if (h >= min + 1) {
    markBonus(*H, h);
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::scoreLine(const Line& line, int n) {
  // Integer division picks the third square of four. The line must not be empty; n may be larger
  // than its size, as for a crossing.
  const FieldIndex& mid = line[line.size() / 2];
  const DesignPoint p = getPointFromIndex(mid);
  const int points = getScoreFromNum(n);
  FlyScore(points, p.x, p.y);
  setLevelScore(m_level_score + points);
}

template <GemHandle GemRef, BackHandle BackRef>
bool BoardModel<GemRef, BackRef>::scoredInWave(const Line& line) const {
  return std::all_of(line.begin(), line.end(),
                     [&](const FieldIndex& Q) { return isListContainsIndex(m_scored_cells, Q); });
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::addLineToWave(const Line& line) {
  for (const FieldIndex& Q : line) {
    // Both lines of a crossing hold the shared square. Listed twice, its gem would be detonated
    // and counted twice.
    if (isListContainsIndex(m_detonated_cells, Q)) continue;
    m_detonated_cells.push_back(Q);
    if (const GemRef g = cellAt(Q); g && CellRules::isColorBomb(g->getType())) launchColorBomb(Q);
  }
}

// A line of four leaves a bomb at its middle, longer lines a line or cross bomb, unless one of
// its gems already turns into a bonus.
template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::markBonus(const Line& line, int length) {
  for (const FieldIndex& Q : line)
    if (const GemRef g = cellAt(Q); g && g->isSurvive()) return;
  const GemRef mid = cellAt(line[line.size() / 2]);
  if (!mid) return;
  mid->survive(length == m_min_deton_cells + 1 ? GameConfig::BOMB : generateXBombType());
}

template <GemHandle GemRef, BackHandle BackRef>
int BoardModel<GemRef, BackRef>::getScoreFromNum(int n) {
  switch (n) {
    case 3:
      return 25;
    case 4:
      return 50;
    case 5:
      return 100;
    case 6:
      return 200;
    // Seven and more land here, but so would anything below 3; scoreLine is called only for lines
    // of at least m_min_deton_cells.
    default:
      return 500;
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::FlyScore(int TmpScore, int xx, int yy) {
  if (services.flyScore) services.flyScore(TmpScore, xx, yy);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::setLevelScore(int value) {
  BeforeScore = m_level_score;
  m_level_score = value;
  tellObserver([&](BoardObserver& o) { o.scoreChanged(value); });
  const int d = value - BeforeScore;
  // The second value stays at 5 for small gains and grows with large ones: 150 still gives 5, 300
  // gives 10.
  if (services.tweenScore) services.tweenScore(d, d > 149 ? d / 30 : 5);
  if (!newRecord && value > levelHigh) {
    // A first score on a level is not announced.
    if (levelHigh != 0) {
      if (services.showNewRecord) services.showNewRecord();
    } else {
      newRecord = true;
    }
  }
  // Raised last, because the record test above compares with the old best.
  if (value > levelHigh) levelHigh = value;
}

template <GemHandle GemRef, BackHandle BackRef>
int BoardModel<GemRef, BackRef>::generateXBombType() {
  // The two probabilities act as weights against each other, not as percentages: with 20 and 10, a
  // roll of 20 gives BOMB_2X and 21 gives BOMB_4X.
  const int r = randomRange(1, m_bomb2X_probability + m_bomb4X_probability + 1);
  return r <= m_bomb2X_probability ? GameConfig::BOMB_2X : GameConfig::BOMB_4X;
}

template <GemHandle GemRef, BackHandle BackRef>
int BoardModel<GemRef, BackRef>::generateBombType() {
  // With 60 for the bomb and 30 for the 2X bomb, rolls up to 60 give BOMB, 61 to 90 BOMB_2X and
  // higher ones BOMB_4X.
  const int r = randomRange(1, 101);
  if (r <= m_bomb_probability) return GameConfig::BOMB;
  if (r > m_bomb_probability + m_bomb2X_probability) return GameConfig::BOMB_4X;
  return GameConfig::BOMB_2X;
}

template <GemHandle GemRef, BackHandle BackRef>
int BoardModel<GemRef, BackRef>::generateColorBombType() {
  return randomRange(1, m_cell_types + 1) + GameConfig::COLOR_OFFSET;
}

template <GemHandle GemRef, BackHandle BackRef>
typename BoardModel<GemRef, BackRef>::Line BoardModel<GemRef, BackRef>::getNearestCells(
    const FieldIndex& F) const {
  Line out;
  // At the board's edge this asks for row or column -1, so hasBackAndCell has to turn down squares
  // outside the board. The beam loops in launchRow and launchBomb4X depend on the same answer to
  // stop.
  for (int r = F.I - 1; r <= F.I + 1; ++r) {
    for (int c = F.J - 1; c <= F.J + 1; ++c) {
      const FieldIndex Q(r, c);
      if (Q.equals(F)) continue;
      if (hasBackAndCell(Q)) out.push_back(Q);
    }
  }
  return out;
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::launchOrdinaryBonus(const FieldIndex& F) {
  const DesignPoint p = getPointFromIndex(F);
  FlyScore(50, p.x, p.y);
  setLevelScore(m_level_score + 50);
  const GemRef g = cellAt(F);
  if (!g) return;
  const int t = g->getType();
  if (CellRules::isBomb(t))
    launchBomb(F);
  else if (CellRules::isBomb2X(t))
    launchBomb2X(F);
  else if (CellRules::isBomb4X(t))
    launchBomb4X(F);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::reach(const FieldIndex& Q) {
  // A bomb is not listed here but by its own launch method. Listed first, launchBomb, launchBomb2X
  // and launchBomb4X would take it as already set off and return without reaching anything.
  const GemRef g = cellAt(Q);
  if (g && CellRules::isOrdinaryBonus(g->getType())) {
    launchOrdinaryBonus(Q);
  } else if (g && CellRules::isColorBomb(g->getType())) {
    launchColorBomb(Q);
  } else if (!isListContainsIndex(m_detonated_cells, Q)) {
    m_detonated_cells.push_back(Q);
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::launchBomb(const FieldIndex& F) {
  if (isListContainsIndex(m_detonated_cells, F)) return;
  // Listed before its neighbours are reached, so two bombs side by side cannot set each other off
  // without end.
  m_detonated_cells.push_back(F);
  for (const FieldIndex& Q : getNearestCells(F)) reach(Q);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::launchRow(const FieldIndex& F) {
  // The beam runs each way up to the first square lacking a brick or a gem. n is the leftmost
  // column reached and e one past the rightmost: from column 4 with 2 to 6 reached, the laser
  // starts at 2 and is 5 squares long. With nothing beside F it is 1 long.
  int n = F.J;
  for (int c = F.J - 1; hasBackAndCell(FieldIndex(F.I, c)); --c) {
    reach(FieldIndex(F.I, c));
    n = c;
  }
  int e = F.J + 1;
  for (int c = F.J + 1; hasBackAndCell(FieldIndex(F.I, c)); ++c) {
    reach(FieldIndex(F.I, c));
    e = c + 1;
  }
  const DesignPoint start = getPointFromIndex(FieldIndex(F.I, n));
  if (services.showLaser)
    services.showLaser(kLaserH, static_cast<float>(start.x), static_cast<float>(start.y), e - n);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::launchBomb2X(const FieldIndex& F) {
  if (isListContainsIndex(m_detonated_cells, F)) return;
  m_detonated_cells.push_back(F);
  launchRow(F);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::launchBomb4X(const FieldIndex& F) {
  if (isListContainsIndex(m_detonated_cells, F)) return;
  m_detonated_cells.push_back(F);
  launchRow(F);
  // The column works like the row, with a as the top row reached and b one past the bottom one.
  // Squares already in the wave do not stop the beam, since their gems are still in the grid.
  int a = F.I;
  for (int r = F.I - 1; hasBackAndCell(FieldIndex(r, F.J)); --r) {
    reach(FieldIndex(r, F.J));
    a = r;
  }
  int b = F.I + 1;
  for (int r = F.I + 1; hasBackAndCell(FieldIndex(r, F.J)); ++r) {
    reach(FieldIndex(r, F.J));
    b = r + 1;
  }
  const DesignPoint start = getPointFromIndex(FieldIndex(a, F.J));
  if (services.showLaser)
    services.showLaser(kLaserV, static_cast<float>(start.x), static_cast<float>(start.y), b - a);
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::launchColorBomb(const FieldIndex& F) {
  // addLineToWave has already listed the square, while reach has not, so both cases are handled
  // here.
  if (!isListContainsIndex(m_detonated_cells, F)) m_detonated_cells.push_back(F);
  const GemRef bomb = cellAt(F);
  if (!bomb) return;
  const CellTmp C(bomb->getType(), bomb->isSelected());
  for (int r = 0; r < m_rows_number; ++r) {
    for (int c = 0; c < m_cols_number; ++c) {
      const FieldIndex Q(r, c);
      if (!hasBackAndCell(Q) || isListContainsIndex(m_detonated_cells, Q)) continue;
      const GemRef g = cellAt(Q);
      if (!g) continue;
      const CellTmp G(g->getType(), g->isSelected());
      // Matches go straight onto the list instead of through reach, so a color bomb does not set
      // off bombs among them.
      if (C.equals(G) || C.same(G)) m_detonated_cells.push_back(Q);
    }
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::checkDetonation() {
  // Every square of this wave has been examined.
  m_scored_cells.clear();
  if (m_detonated_cells.empty()) {
    m_last_move_time = nowMs();
    return;
  }
  tellObserver(
      [&](BoardObserver& o) { o.waveStarted(static_cast<int>(m_detonated_cells.size())); });
  playSound(GameConfig::DestrClip, 0.15f);
  const int step = m_detonated_cells.size() > 5 ? m_detonation_delay / 2 : m_detonation_delay;
  int d = 1;
  int exploding = 0;
  for (const FieldIndex& F : m_detonated_cells) {
    if (const GemRef g = cellAt(F)) {
      g->detonate(d);
      ++exploding;
    } else {
      scene::Log::warn("checkDetonation===no gem at", F.toString());
    }
    if (const BackRef b = backAt(F); b && b->detonate()) {
      ++m_curr_backs_detonations;
      if (services.setProgress && m_backs_detonations_num > 0)
        services.setProgress(static_cast<float>(m_curr_backs_detonations) /
                             static_cast<float>(m_backs_detonations_num));
    }
    d += step;
  }
  // Only gems that explode report back; a square without one must not hold the wave open.
  m_detonated_cells_num = exploding;
  if (exploding == 0) {
    m_detonated_cells_num = 1;
    cellDetonationHandler();
  }
}

template <GemHandle GemRef, BackHandle BackRef>
void BoardModel<GemRef, BackRef>::cellDetonationHandler() {
  if (m_detonated_cells_num <= 0) {
    scene::Log::warn("cellDetonationHandler===no wave under way");
    return;
  }
  if (--m_detonated_cells_num > 0) return;
  int removed = 0;
  for (const FieldIndex& F : m_detonated_cells) {
    const GemRef g = cellAt(F);
    if (g && g->isSurvive()) {
      g->resetSurvive();
    } else {
      if (g) {
        g->Dispose();
        ++removed;
      }
      Set2AryCell(m_cells, F.I, F.J, GemRef());
    }
  }
  m_detonated_cells = {};
  if (services.gemsRemoved && removed > 0) services.gemsRemoved(removed);
  checkFall();
}
