#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Rows of entries, each a handle or null (a default-constructed T). The board keeps its gems and
// its bricks in two grids of one shape; a grid holds handles only, so moving an entry moves
// nothing on screen. Every access is bounds-checked by the caller through inBounds().
template <class T>
class BoardGrid {
 public:
  int rows() const { return static_cast<int>(rows_.size()); }
  int cols(int row) const {
    return inRows(row) ? static_cast<int>(rows_[static_cast<size_t>(row)].size()) : 0;
  }
  bool inBounds(int row, int col) const { return col >= 0 && col < cols(row); }
  bool empty() const { return rows_.empty(); }

  // Appends `rows` rows of `cols` nulls.
  void appendRows(int rows, int cols) {
    for (int r = 0; r < rows; ++r) rows_.emplace_back(static_cast<size_t>(cols), T());
  }

  // Unchecked: callers test inBounds first.
  const T& at(int row, int col) const {
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
  }
  T& at(int row, int col) { return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)]; }

  void clear() { rows_.clear(); }

 private:
  bool inRows(int row) const { return row >= 0 && static_cast<size_t>(row) < rows_.size(); }

  std::vector<std::vector<T>> rows_;
};
