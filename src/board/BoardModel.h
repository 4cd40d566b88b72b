#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardGrid.h"
#include "board/BoardObserver.h"
#include "board/CellData.h"
#include "board/CellRules.h"
#include "board/CellTmp.h"
#include "board/FieldIndex.h"
#include "board/GameConfig.h"
#include "board/Move.h"
#include "scene/core/Random.h"
#include "scene/system/Log.h"

// The board's state without a scene: the two grids, the list of valid swaps, the hint and the
// per-board copies of the constants. The board page owns one and forwards to it.
//
// Grid entries are handles, not objects. The page uses weak scene handles (scene::Ref<Cell>,
// scene::Ref<Back>), which read as null once the gem or brick is gone, so a grid can never
// dangle; tests use plain shared pointers to fake gems. That is why the handle types are
// parameters instead of an interface: the gems stay ordinary components, the model keeps no raw
// pointer across frames, and it builds and runs without a world.

// A gem handle: null by default, tests as bool, compares by the gem it names, and reaches a
// gem with exactly the calls the rules make: its type and selection for line measures, the
// selector and hint marker, and the commands that start its swap, explosion and fall.
template <class G>
concept GemHandle = std::default_initializable<G> && std::copyable<G> &&
    std::equality_comparable<G> && requires(const G g, int i, bool b, float f) {
  static_cast<bool>(g);
  { g->getType() } -> std::convertible_to<int>;
  { g->isSelected() } -> std::convertible_to<bool>;
  g->hint();
  g->dehint();
  g->select();
  g->deselect();
  g->pauseSelection();
  g->move(i, b);
  g->detonate(i);
  g->survive(i);
  { g->isSurvive() } -> std::convertible_to<bool>;
  g->resetSurvive();
  g->fall(f, i);
  g->setFallDelay(i);
  g->pause();
  g->Dispose();
};

// A brick handle: its presence, and a hit that reports whether it counted.
template <class B>
concept BackHandle = std::default_initializable<B> && std::copyable<B> && requires(const B b) {
  static_cast<bool>(b);
  { b->detonate() } -> std::convertible_to<bool>;
};

template <GemHandle GemRef, BackHandle BackRef>
class BoardModel {
 public:
  using Line = std::vector<FieldIndex>;
  using CellGrid = BoardGrid<GemRef>;
  using BackGrid = BoardGrid<BackRef>;

  // What the model needs from its surroundings; the page fills these in.
  struct Services {
    std::function<double()> frameClock;  // seconds since launch, one value per frame
    scene::Random* random = nullptr;     // the engine's random source
    // A GameConfig sound id at volume 1; `wait` is the repeat window in seconds (0: none).
    std::function<void(int id, float wait)> playSound;
    // A gem of `type` made under the field and placed at design point (x, y); `name` names its
    // object when not empty. Null when it cannot be made.
    std::function<GemRef(int type, float x, float y, const std::string& name)> makeCell;
    // A brick needing `dets` hits at design point (x, y). Null when it cannot be made.
    std::function<BackRef(int dets, float x, float y)> makeBack;
    // A score pop-up of `points` at design point (x, y).
    std::function<void(int points, int x, int y)> flyScore;
    // The score display counts up by `gained`, `addNum` per step.
    std::function<void(int gained, int addNum)> tweenScore;
    std::function<void()> showNewRecord;
    // The brick progress, a fraction of the hits needed.
    std::function<void(float fraction)> setProgress;
    // A laser of Laser::LaserH (0) or LaserV (1) over `squares` squares from the design centre
    // (x, y) of the first one.
    std::function<void(int type, float x, float y, int squares)> showLaser;
    // A wave ended and this many gems left the board with it (bonuses left behind stay).
    std::function<void(int gems)> gemsRemoved;
  };
  Services services;
  // Installed by a host that logs games; weak, so a host that goes first leaves none behind.
  std::weak_ptr<BoardObserver> observer;

  BoardModel() { copyConfig(); }

  // --- Per-board copies of the constants, taken at set-up -------------------------------------
  int m_level_number = 0;
  int m_field_offset_x = 0;
  int m_field_offset_y = 0;
  int m_rows_number = 0;
  int m_cols_number = 0;
  int m_cell_size = 0;
  int m_min_deton_cells = 0;
  int m_fall_delay = 0;
  int m_detonation_delay = 0;
  int m_hint_interval = 0;
  int m_new_cell_y = 0;
  int m_drag_frames = 0;
  int m_start_drag_x = -1;
  int m_start_drag_y = -1;
  int m_cell_types = 7;
  int m_bonus_probability = 4;
  int m_color_bomb_probability = 70;
  int m_bomb_probability = 40;
  int m_bomb2X_probability = 40;
  int m_bomb4X_probability = 20;

  // --- Board state -----------------------------------------------------------------------------
  int m_last_time = 0;       // ms, previous tick
  int m_last_move_time = 0;  // ms, last player action or settling
  bool m_drag_enabled = false;
  bool m_mouse_clicked = false;
  bool m_paused = false;
  bool m_level_finished = false;
  int m_backs_detonations_num = 0;
  int m_curr_backs_detonations = 0;
  int m_detonated_cells_num = 0;
  int m_falled_cells_num = 0;
  int m_moved_cells_num = 0;
  std::vector<FieldIndex> m_moved_cells;
  std::vector<FieldIndex> m_detonated_cells;
  // The squares of the lines scored while the wave is being built: two landed gems of one line
  // both examine it, and it scores once. Squares a bomb or colour bomb added do not count, so a
  // line beside a bomb that goes off scores as it always has.
  std::vector<FieldIndex> m_scored_cells;
  std::vector<FieldIndex> m_falled_cells;
  std::vector<Move> m_possible_moves;
  BackGrid m_backs;
  CellGrid m_cells;
  GemRef m_first_cell;
  GemRef m_second_cell;
  GemRef m_first_hint_cell;
  GemRef m_second_hint_cell;

  // Score of this play.
  int m_level_score = 0;
  int BeforeScore = 0;
  int levelHigh = 0;
  bool newRecord = false;

  // The regeneration of the initial fill gives up after this many boards.
  static constexpr int kMaxFillAttempts = 1000;
  // A type draw that keeps a line out gives up after this many tries (seven colours always
  // leave one free, so this only guards a broken configuration).
  static constexpr int kMaxTypeDraws = 1000;

  // Copies the GameConfig constants into the board (FIELD_OFFSET_Y as adapted by then).
  void copyConfig() {
    m_field_offset_x = GameConfig::FIELD_OFFSET_X;
    m_field_offset_y = GameConfig::FIELD_OFFSET_Y;
    m_rows_number = GameConfig::FIELD_ROWS;
    m_cols_number = GameConfig::FIELD_COLUMNS;
    m_cell_size = GameConfig::CELL_SIZE;
    m_min_deton_cells = GameConfig::MIN_DETON_CELLS;
    m_fall_delay = GameConfig::FALL_DELAY;
    m_detonation_delay = GameConfig::DETONATION_DELAY;
    m_hint_interval = GameConfig::HINT_INTERVAL;
    m_new_cell_y = GameConfig::NEW_CELL_Y;
    m_drag_frames = GameConfig::DRAG_FRAMES;
  }

  // Seven colours; a bonus chance of 5 % from level 30 on, else 4 %.
  void initFieldParameters() {
    m_cell_types = 7;
    m_bonus_probability = m_level_number > 29 ? 5 : 4;
  }

  // --- Clock and chance ------------------------------------------------------------------------

  // The frame clock in milliseconds, rounded up. A nanosecond of slack keeps sums of frame
  // lengths such as 0.1 + 0.2 from reading one millisecond late.
  static int msFromSeconds(double seconds) {
    if (!std::isfinite(seconds)) {
      scene::Log::warn("BoardModel===clock not finite");
      return 0;
    }
    const double ms = std::ceil(seconds * 1000.0 - 1e-6);
    if (ms >= static_cast<double>(std::numeric_limits<int>::max()))
      return std::numeric_limits<int>::max();
    if (ms <= static_cast<double>(std::numeric_limits<int>::min()))
      return std::numeric_limits<int>::min();
    return static_cast<int>(ms);
  }
  int nowMs() const {
    if (!services.frameClock) {
      scene::Log::error("BoardModel===no frame clock");
      return m_last_time;
    }
    return msFromSeconds(services.frameClock());
  }
  // Uniform in [min, max).
  int randomRange(int min, int max) const {
    if (!services.random) {
      scene::Log::error("BoardModel===no random source");
      return min;
    }
    return services.random->range(min, max);
  }

  // --- Grids -----------------------------------------------------------------------------------

  template <class T>
  static void initArys(BoardGrid<T>& grid, int rows, int cols) {
    if (rows < 0 || cols < 0) {
      scene::Log::warn("initArys===bad size===", rows, "===", cols);
      return;
    }
    grid.appendRows(rows, cols);
  }
  static GemRef Get2AryCell(const CellGrid& grid, int row, int col) {
    return getEntry(grid, row, col, "Get2AryCell");
  }
  static void Set2AryCell(CellGrid& grid, int row, int col, GemRef value) {
    setEntry(grid, row, col, std::move(value), "Set2AryCell");
  }
  static BackRef Get2AryBack(const BackGrid& grid, int row, int col) {
    return getEntry(grid, row, col, "Get2AryBack");
  }
  static void Set2AryBack(BackGrid& grid, int row, int col, BackRef value) {
    setEntry(grid, row, col, std::move(value), "Set2AryBack");
  }
  template <class T>
  static void Exchange2AryCell(BoardGrid<T>& grid, int r1, int c1, int r2, int c2) {
    if (!grid.inBounds(r1, c1) || !grid.inBounds(r2, c2)) {
      scene::Log::warn("Exchange2AryCell===bad index===", r1, ",", c1, "===", r2, ",", c2);
      return;
    }
    std::swap(grid.at(r1, c1), grid.at(r2, c2));
  }

  // Shorthands over this board's grids.
  GemRef cellAt(const FieldIndex& F) const { return Get2AryCell(m_cells, F.I, F.J); }
  BackRef backAt(const FieldIndex& F) const { return Get2AryBack(m_backs, F.I, F.J); }

  bool isValidIndex(const FieldIndex& F) const {
    return F.I >= 0 && F.I < m_rows_number && F.J >= 0 && F.J < m_cols_number;
  }
  bool isEmptyBack(const FieldIndex& F) const { return !backAt(F); }
  bool isEmptyCell(const FieldIndex& F) const { return !cellAt(F); }
  // A valid square with a brick and a gem.
  bool hasBackAndCell(const FieldIndex& F) const {
    return isValidIndex(F) && !isEmptyBack(F) && !isEmptyCell(F);
  }

  static bool isListContainsIndex(const std::vector<FieldIndex>& list, const FieldIndex& F) {
    return ::isListContainsIndex(list, F);
  }

  // --- Geometry (design coordinates) -----------------------------------------------------------

  struct DesignPoint {
    int x;
    int y;
  };
  // Centre of a square.
  DesignPoint getPointFromIndex(const FieldIndex& F) const {
    return {m_field_offset_x + F.J * m_cell_size, m_field_offset_y + F.I * m_cell_size};
  }
  // Strictly inside the board's sensitive rectangle.
  bool isPointInField(double x, double y) const {
    const int half = m_cell_size / 2;
    const double left = m_field_offset_x - half;
    const double top = m_field_offset_y - half;
    return x > left && x < left + m_cell_size * m_cols_number && y > top &&
           y < top + m_cell_size * m_rows_number;
  }
  // The square under a point, or nothing when that square is not on the board.
  std::optional<FieldIndex> getIndexFromPoint(int x, int y) const {
    if (m_cell_size <= 0) return std::nullopt;
    const int half = m_cell_size / 2;
    const FieldIndex F((y + half - m_field_offset_y) / m_cell_size,
                       (x + half - m_field_offset_x) / m_cell_size);
    if (!isValidIndex(F)) return std::nullopt;
    return F;
  }

  // --- Line measures ---------------------------------------------------------------------------

  // The vertical line through F, bottom square first. With B the line is measured for a gem of
  // type I that is not on the board (F's own content is not read); without B for F's gem.
  std::optional<Line> getVertMatches(const FieldIndex& F, bool B, int I) const {
    const std::optional<CellTmp> origin = originAt(F, B, I);
    if (!origin) return std::nullopt;
    Line line{F};
    for (int r = F.I - 1; r >= 0 && joins(*origin, FieldIndex(r, F.J)); --r)
      line.emplace_back(r, F.J);
    for (int r = F.I + 1; r < m_rows_number && joins(*origin, FieldIndex(r, F.J)); ++r)
      line.emplace_back(r, F.J);
    SortByFieldIndexI::sort(line);
    return line;
  }

  // The horizontal line through F, leftmost square first.
  std::optional<Line> getHorizMatches(const FieldIndex& F, bool B, int I) const {
    const std::optional<CellTmp> origin = originAt(F, B, I);
    if (!origin) return std::nullopt;
    Line line{F};
    for (int c = F.J - 1; c >= 0 && joins(*origin, FieldIndex(F.I, c)); --c)
      line.emplace_back(F.I, c);
    for (int c = F.J + 1; c < m_cols_number && joins(*origin, FieldIndex(F.I, c)); ++c)
      line.emplace_back(F.I, c);
    SortByFieldIndexJ::sort(line);
    return line;
  }

  // --- Swaps -----------------------------------------------------------------------------------

  // Two bonuses never swap; a bomb swaps with anything else; otherwise the swap must make a line.
  bool isCorrectMove(const Move& t_move) {
    const FieldIndex& S = t_move.SRC;
    const FieldIndex& D = t_move.DEST;
    if (!hasBackAndCell(S) || !hasBackAndCell(D)) return false;
    const GemRef s = cellAt(S);
    const GemRef d = cellAt(D);
    if (!s || !d) return false;
    const int ts = s->getType();
    const int td = d->getType();
    if (CellRules::isBonus(ts) && CellRules::isBonus(td)) return false;
    if (CellRules::isOrdinaryBonus(ts) || CellRules::isOrdinaryBonus(td)) return true;

    Exchange2AryCell(m_cells, S.I, S.J, D.I, D.J);
    bool ok = false;
    for (const FieldIndex& F : {S, D}) {
      ok =
          ok || longEnough(getVertMatches(F, false, 0)) || longEnough(getHorizMatches(F, false, 0));
    }
    Exchange2AryCell(m_cells, S.I, S.J, D.I, D.J);
    return ok;
  }

  // The squares above, below, left and right of F that have a brick and a gem.
  std::optional<Line> getPotentialMoves(const FieldIndex& F) const {
    if (!hasBackAndCell(F)) return std::nullopt;
    Line out;
    for (const FieldIndex& Q : {FieldIndex(F.I - 1, F.J), FieldIndex(F.I + 1, F.J),
                                FieldIndex(F.I, F.J - 1), FieldIndex(F.I, F.J + 1)}) {
      if (hasBackAndCell(Q)) out.push_back(Q);
    }
    return out;
  }

  void processPotentialMoves(const FieldIndex& F, const Line& F_Ary) {
    for (const FieldIndex& Q : F_Ary) {
      const Move m(F, Q);
      if (isCorrectMove(m)) m_possible_moves.push_back(m);
    }
  }

  // Every valid swap of the board, row by row; each is listed once from each end.
  void fillPossibleMoves() {
    m_possible_moves = {};
    for (int r = 0; r < m_rows_number; ++r) {
      for (int c = 0; c < m_cols_number; ++c) {
        const FieldIndex F(r, c);
        if (!hasBackAndCell(F)) continue;
        if (const std::optional<Line> near = getPotentialMoves(F)) processPotentialMoves(F, *near);
      }
    }
  }

  // --- Hint ------------------------------------------------------------------------------------

  // Every tick: a hint after m_hint_interval ms without a move.
  void checkTime() {
    const int now = nowMs();
    m_last_time = now;
    const int64_t idle = static_cast<int64_t>(now) - static_cast<int64_t>(m_last_move_time);
    if (!m_first_hint_cell && !m_second_hint_cell && idle >= m_hint_interval) performHint();
  }

  void performHint() {
    resetSelection();
    if (m_possible_moves.empty()) return;
    const int count = static_cast<int>(m_possible_moves.size());
    const int k = randomRange(0, count);
    if (k < 0 || k >= count) {
      scene::Log::warn("performHint===bad draw===", k);
      return;
    }
    const Move m = m_possible_moves[static_cast<size_t>(k)];
    m_first_hint_cell = cellAt(m.SRC);
    m_second_hint_cell = cellAt(m.DEST);
    const GemRef a = m_first_hint_cell;
    const GemRef b = m_second_hint_cell;
    if (a) a->hint();
    if (b) b->hint();
  }

  void resetHint() {
    // A gem's dehint() calls back here; clearing first makes that inner call a no-op.
    const GemRef a = m_first_hint_cell;
    const GemRef b = m_second_hint_cell;
    m_first_hint_cell = GemRef();
    m_second_hint_cell = GemRef();
    if (a) a->dehint();
    if (b) b->dehint();
    m_last_move_time = nowMs();
  }

  // The hint button: a new hint unless one is already shown on a running board.
  void handleHint() {
    if (m_first_hint_cell && m_second_hint_cell && !m_paused) return;
    playSound(GameConfig::ButtonClip, 0);
    performHint();
  }

  // --- Set-up (BoardSetup.h) -------------------------------------------------------------------
  bool initField(const std::vector<CellData>& levelData);
  // A kept board instead of a fresh fill, with no draw: the layout's bricks, each needing the
  // hits in `bricksLeft`, and gems of the types in `gems` (-1: none), rows from the top.
  bool restoreField(const std::vector<CellData>& levelData, const std::vector<int>& bricksLeft,
                    const std::vector<int>& gems);
  void generateInitCells();
  void restoreStartCells(const CellGrid& saved);

  // --- Input and swaps (BoardSwaps.h) ----------------------------------------------------------
  void mouseDownHandler(double x, double y);
  void mouseDragHandle(double x, double y);
  void mouseUpHandler();
  void SetSecondCellAndMove(const FieldIndex& F);
  void processMove();
  void cellMoveHandler();
  void resetSelection();
  void pauseSelection();
  std::optional<FieldIndex> getCellIndex(const GemRef& C) const;

  // --- Waves and scoring (BoardWaves.h) --------------------------------------------------------
  void checkCellForDetonation(const FieldIndex& F);
  void checkDetonation();
  void cellDetonationHandler();
  void launchOrdinaryBonus(const FieldIndex& F);
  void launchBomb(const FieldIndex& F);
  void launchBomb2X(const FieldIndex& F);
  void launchBomb4X(const FieldIndex& FIndex);
  void launchColorBomb(const FieldIndex& F);
  int generateXBombType();
  int generateBombType();
  int generateColorBombType();
  Line getNearestCells(const FieldIndex& F) const;
  static int getScoreFromNum(int n);
  void FlyScore(int TmpScore, int xx, int yy);
  int levelScore() const { return m_level_score; }
  void setLevelScore(int value);

  // --- Falling and refilling (BoardFalls.h) ----------------------------------------------------
  void checkFall();
  void checkCellForFall(const FieldIndex& F);
  void checkForNewCells();
  void checkColumnForNewCells(int col);
  int generateNewCellType(const FieldIndex& F);
  bool isBonusCorrect(const FieldIndex& F) const;
  int generateOrdinaryCellType();
  void cellFallHandler();

  // Laser kinds for services.showLaser.
  static constexpr int kLaserH = 0;
  static constexpr int kLaserV = 1;

  // Nothing swaps, explodes or falls.
  bool atRest() const {
    return m_moved_cells.empty() && m_detonated_cells.empty() && m_falled_cells.empty();
  }

 private:
  template <class T>
  static T getEntry(const BoardGrid<T>& grid, int row, int col, const char* what) {
    if (!grid.inBounds(row, col)) {
      scene::Log::warn(what, "===bad index===", row, ",", col);
      return T();
    }
    return grid.at(row, col);
  }
  template <class T>
  static void setEntry(BoardGrid<T>& grid, int row, int col, T value, const char* what) {
    if (!grid.inBounds(row, col)) {
      scene::Log::warn(what, "===bad index===", row, ",", col);
      return;
    }
    grid.at(row, col) = std::move(value);
  }

  std::optional<CellTmp> originAt(const FieldIndex& F, bool B, int I) const {
    if (!isValidIndex(F)) return std::nullopt;
    if (B) return CellTmp(I, false);
    const GemRef g = cellAt(F);
    if (!g) return std::nullopt;
    return CellTmp(g->getType(), g->isSelected());
  }

  // Q's gem joins a line around origin.
  bool joins(const CellTmp& origin, const FieldIndex& Q) const {
    const GemRef g = cellAt(Q);
    if (!g) return false;
    const CellTmp other(g->getType(), g->isSelected());
    return origin.equals(other) || origin.same(other);
  }

  bool longEnough(const std::optional<Line>& line) const {
    return line && static_cast<int>(line->size()) >= m_min_deton_cells;
  }
  static int lengthOf(const std::optional<Line>& line) {
    return line ? static_cast<int>(line->size()) : 0;
  }

  GemRef makeGemAt(int type, const FieldIndex& F);
  // An ordinary type for F that makes no line there (initial fill and new gems).
  int drawTypeWithoutLine(const FieldIndex& F);
  void addLineToWave(const Line& line);
  // Whether every square of the line is in a line already scored in this wave.
  bool scoredInWave(const Line& line) const;
  void scoreLine(const Line& line, int n);
  void markBonus(const Line& line, int length);
  void reach(const FieldIndex& Q);
  // The row walk of the line and cross bombs, with its laser.
  void launchRow(const FieldIndex& F);
  void playSound(int id, float wait) {
    if (services.playSound) services.playSound(id, wait);
  }
  template <class Tell>
  void tellObserver(Tell&& tell) const {
    if (const std::shared_ptr<BoardObserver> o = observer.lock()) tell(*o);
  }
};

#include "board/BoardFalls.h"
#include "board/BoardSetup.h"
#include "board/BoardSwaps.h"
#include "board/BoardWaves.h"
