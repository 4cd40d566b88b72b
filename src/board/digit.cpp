#include "board/digit.h"

#include <algorithm>

#include "scene/core/Node.h"

void digit::enterFrame() {
  if (destroying()) return;
  _a += a_rate;
  if (_a < 0) a_rate = 0.04f;
  if (_a > 1) a_rate = -0.04f;
  // The fade turns a hair past either end; the drawn alpha stays in range.
  setAlpha(std::clamp(_a, 0.0f, 1.0f));
}

void digit::Dispose() {
  BaseSprite::Dispose();
}
