#pragma once

#include <string>
#include <vector>

// One board square: row I from the top, column J from the left.
struct FieldIndex {
  FieldIndex(int ii, int jj) : I(ii), J(jj) {}

  int I;
  int J;

  bool equals(const FieldIndex& F) const { return I == F.I && J == F.J; }
  bool operator==(const FieldIndex& F) const { return equals(F); }
  // " I, J 3,4" — the tag, then row and column with no spaces.
  std::string toString() const;

  // 1 when F1 is above F2, -1 when below, else 0.
  static int compareI(const FieldIndex& F1, const FieldIndex& F2);
  // 1 when F1 is right of F2, -1 when left, else 0.
  static int compareJ(const FieldIndex& F1, const FieldIndex& F2);
};

// Linear scan by value.
bool isListContainsIndex(const std::vector<FieldIndex>& list, const FieldIndex& F);

// Vertical lines: bottom square first.
struct SortByFieldIndexI {
  static int Compare(const FieldIndex& o1, const FieldIndex& o2) {
    return FieldIndex::compareI(o1, o2);
  }
  static void sort(std::vector<FieldIndex>& list);
};

// Horizontal lines: leftmost square first.
struct SortByFieldIndexJ {
  static int Compare(const FieldIndex& o1, const FieldIndex& o2) {
    return FieldIndex::compareJ(o1, o2);
  }
  static void sort(std::vector<FieldIndex>& list);
};
