#pragma once

// One square of a level layout: the brick value and the preset cell-type code (or EMPTY).
struct CellData {
  CellData(int b, int c) : B(b), C(c) {}

  int B;
  int C;
};
