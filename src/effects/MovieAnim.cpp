#include "effects/MovieAnim.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void MovieAnim::init(int trow, int tcol, bool dSelf, bool loop) {
  if (trow < 1 || tcol < 1) {
    scene::Log::warn("MovieAnim====bad sheet====", trow, "x", tcol);
    trow = trow < 1 ? 1 : trow;
    tcol = tcol < 1 ? 1 : tcol;
  }
  total_tow = trow;
  total_col = tcol;
  animloop = loop;
  destroySelf = dSelf;
  currentFrame = 0;
  totalFrames = trow * tcol;
  // A sheet of 2 rows and 5 columns gives 0.5 and 0.2, so row 1, column 3 sits at offset (0.6,
  // 0.5).
  row_percent = 1.0f / static_cast<float>(trow);
  col_percent = 1.0f / static_cast<float>(tcol);
}

void MovieAnim::enterFrame() {
  const float now = static_cast<float>(world().time());
  if (now <= nextTime || end) return;
  currentFrame += 1;
  if (row < total_tow) {
    if (col < total_col) {
      if (scene::Drawable* d = node().drawable())
        d->setTextureOffset(
            {static_cast<float>(col) * col_percent, static_cast<float>(row) * row_percent});
      col += 1;
    }
    if (col == total_col) {
      col = 0;
      row += 1;
    }
    nextTime = now + speed;
  }
  if (col == 0 && row == total_tow) {
    if (animloop) {
      col = row = 0;
    } else {
      end = true;
      if (destroySelf) node().destroy();
    }
  }
}

void MovieAnim::Dispose() {
  node().destroy();
}
