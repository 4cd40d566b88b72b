#pragma once

#include "scene/core/Component.h"

// A sprite-sheet animation: shows one cell of the sheet by texture offset, stepped by its
// owner, row by row, optionally looping and optionally destroying itself at the end.
class MovieAnim : public scene::Component {
 public:
  int col = 0;
  int row = 0;
  int total_tow = 2;
  int total_col = 5;
  float row_percent = 1;
  float col_percent = 1;
  float speed = 0.02f;
  float nextTime = 0;
  bool end = false;
  bool destroySelf = false;
  bool animloop = false;
  int currentFrame = 0;
  int totalFrames = 10;

  void init(int trow, int tcol, bool dSelf, bool loop);
  // Called by the owner once per owner tick.
  void enterFrame();
  bool isEnd() const { return end || currentFrame >= totalFrames; }
  void Dispose();
};
