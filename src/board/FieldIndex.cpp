/*
 * Gives board squares their text form, lookup and line order; each sort looks at one coordinate
 * only.
 */
#include "board/FieldIndex.h"

#include <algorithm>

std::string FieldIndex::toString() const {
  return " I, J " + std::to_string(I) + "," + std::to_string(J);
}

// The larger row gives -1 and so sorts first: rows 2, 5, 3 become 5, 3, 2.
int FieldIndex::compareI(const FieldIndex& F1, const FieldIndex& F2) {
  if (F1.I < F2.I) return 1;
  if (F1.I > F2.I) return -1;
  return 0;
}

int FieldIndex::compareJ(const FieldIndex& F1, const FieldIndex& F2) {
  if (F1.J > F2.J) return 1;
  if (F1.J < F2.J) return -1;
  return 0;
}

bool isListContainsIndex(const std::vector<FieldIndex>& list, const FieldIndex& F) {
  return std::any_of(list.begin(), list.end(), [&](const FieldIndex& e) { return e.equals(F); });
}

void SortByFieldIndexI::sort(std::vector<FieldIndex>& list) {
  // Stable, so squares of the same row keep their incoming order.
  std::stable_sort(list.begin(), list.end(),
                   [](const FieldIndex& a, const FieldIndex& b) { return Compare(a, b) < 0; });
}

void SortByFieldIndexJ::sort(std::vector<FieldIndex>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const FieldIndex& a, const FieldIndex& b) { return Compare(a, b) < 0; });
}
