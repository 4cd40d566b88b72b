#pragma once

#include "board/CellRules.h"

// A gem description that is not on the board: the type a line is measured for before a gem of
// that type exists (initial fill, new gems), or a copy of a board gem's type and selection.
class CellTmp : public CellPredicates<CellTmp> {
 public:
  CellTmp(int Type, bool selected) : m_type(Type), m_selected(selected) {}

  int m_type;
  bool m_selected;

  void init(int /*Type*/) {}
  int getType() const { return m_type; }
  bool isSelected() const { return m_selected; }
};
