#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/CellData.h"

// A level being drawn: its 64 squares, the tools that paint them, mirrored painting, and
// every change undoable. No scene: the editor page draws what this holds.
class LevelDesign {
 public:
  static constexpr int kRows = 8;
  static constexpr int kCols = 8;
  static constexpr int kSquares = kRows * kCols;

  // What a tool does to a square: a hole, a plain square and the bricks set the brick value
  // and keep the gem; a gem sets the preset and keeps the brick; clearing makes a plain square
  // with no preset.
  enum class Kind { Hole, Square, Brick1, Brick2, Gem, Clear };
  struct Tool {
    Kind kind = Kind::Square;
    int gem = -1;  // the preset's cell-type code, for Kind::Gem
    bool operator==(const Tool&) const = default;
  };

  LevelDesign();  // every square plain, no preset

  const std::vector<CellData>& squares() const { return squares_; }
  const CellData& at(int row, int col) const;

  // A new level to draw: no history, nothing unsaved.
  void reset(std::vector<CellData> squares);

  bool mirrorLeftRight = false;
  bool mirrorTopBottom = false;

  // A press, the squares dragged over and the release are one stroke, undone as one.
  void beginStroke();
  // Paints the square and its mirrors; outside a stroke it is a stroke of its own. False for a
  // square off the board.
  bool paint(int row, int col, const Tool& tool);
  void endStroke();

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  bool undo();
  bool redo();

  // Whether the squares differ from those last saved (or reset to).
  bool unsaved() const { return state() != saved_; }
  void markSaved() { saved_ = state(); }

 private:
  struct Change {
    int square;
    CellData before;
    CellData after;
  };
  struct Step {
    uint64_t id;
    std::vector<Change> changes;
  };
  void set(int square, CellData value);
  uint64_t state() const { return undo_.empty() ? 0 : undo_.back().id; }

  std::vector<CellData> squares_;
  std::vector<Step> undo_;
  std::vector<Step> redo_;
  std::optional<Step> stroke_;
  uint64_t nextId_ = 1;
  uint64_t saved_ = 0;
};
