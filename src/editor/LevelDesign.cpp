#include "editor/LevelDesign.h"

#include <algorithm>
#include <utility>

#include "board/GameConfig.h"
#include "scene/system/Log.h"

static_assert(LevelDesign::kRows == GameConfig::FIELD_ROWS &&
              LevelDesign::kCols == GameConfig::FIELD_COLUMNS);

namespace {

CellData applied(const CellData& d, const LevelDesign::Tool& tool) {
  switch (tool.kind) {
    case LevelDesign::Kind::Hole:
      return {-1, d.C};
    case LevelDesign::Kind::Square:
      return {0, d.C};
    case LevelDesign::Kind::Brick1:
      return {1, d.C};
    case LevelDesign::Kind::Brick2:
      return {2, d.C};
    case LevelDesign::Kind::Gem:
      return {d.B, tool.gem};
    case LevelDesign::Kind::Clear:
      return {0, GameConfig::EMPTY};
  }
  return d;
}

}  // namespace

LevelDesign::LevelDesign() : squares_(kSquares, CellData(0, GameConfig::EMPTY)) {}

const CellData& LevelDesign::at(int row, int col) const {
  static const CellData none(0, GameConfig::EMPTY);
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return none;
  return squares_[static_cast<size_t>(row * kCols + col)];
}

void LevelDesign::reset(std::vector<CellData> squares) {
  if (squares.size() != static_cast<size_t>(kSquares)) {
    scene::Log::error("LevelDesign===", squares.size(), " squares, not ", kSquares);
    squares.resize(kSquares, CellData(0, GameConfig::EMPTY));
  }
  squares_ = std::move(squares);
  undo_.clear();
  redo_.clear();
  stroke_.reset();
  saved_ = 0;
}

void LevelDesign::beginStroke() {
  endStroke();
  stroke_ = Step{nextId_++, {}};
}

void LevelDesign::endStroke() {
  if (!stroke_) return;
  if (!stroke_->changes.empty()) {
    undo_.push_back(std::move(*stroke_));
    redo_.clear();
  }
  stroke_.reset();
}

void LevelDesign::set(int square, CellData value) {
  CellData& d = squares_[static_cast<size_t>(square)];
  if (d.B == value.B && d.C == value.C) return;
  // A square painted twice in one stroke keeps its first "before".
  auto it = std::find_if(stroke_->changes.begin(), stroke_->changes.end(),
                         [square](const Change& c) { return c.square == square; });
  if (it == stroke_->changes.end())
    stroke_->changes.push_back({square, d, value});
  else
    it->after = value;
  d = value;
}

bool LevelDesign::paint(int row, int col, const Tool& tool) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return false;
  const bool own = !stroke_;
  if (own) beginStroke();
  const int rows[2] = {row, kRows - 1 - row};
  const int cols[2] = {col, kCols - 1 - col};
  for (int a = 0; a < (mirrorTopBottom ? 2 : 1); ++a) {
    for (int b = 0; b < (mirrorLeftRight ? 2 : 1); ++b) {
      const int k = rows[a] * kCols + cols[b];
      set(k, applied(squares_[static_cast<size_t>(k)], tool));
    }
  }
  if (own) endStroke();
  return true;
}

bool LevelDesign::undo() {
  endStroke();
  if (undo_.empty()) return false;
  Step s = std::move(undo_.back());
  undo_.pop_back();
  for (auto it = s.changes.rbegin(); it != s.changes.rend(); ++it)
    squares_[static_cast<size_t>(it->square)] = it->before;
  redo_.push_back(std::move(s));
  return true;
}

bool LevelDesign::redo() {
  endStroke();
  if (redo_.empty()) return false;
  Step s = std::move(redo_.back());
  redo_.pop_back();
  for (const Change& c : s.changes) squares_[static_cast<size_t>(c.square)] = c.after;
  undo_.push_back(std::move(s));
  return true;
}
