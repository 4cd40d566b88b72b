#pragma once

#include "board/FieldIndex.h"

// A candidate swap from SRC to DEST.
struct Move {
  Move(const FieldIndex& s, const FieldIndex& d) : SRC(s), DEST(d) {}

  FieldIndex SRC;
  FieldIndex DEST;

  // Both ends equal, in order.
  bool equals(const Move& Tmp) const { return SRC.equals(Tmp.SRC) && DEST.equals(Tmp.DEST); }
  bool operator==(const Move& Tmp) const { return equals(Tmp); }
};
