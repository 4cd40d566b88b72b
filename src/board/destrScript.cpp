#include "board/destrScript.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"

void destrScript::enterFrame() {
  if (destroying()) return;
  const float now = static_cast<float>(world().time());
  if (now <= nextFire || end) return;
  currentFrame += 1;
  if (row < t_row) {
    if (col < t_col) {
      if (scene::Drawable* d = node().drawable())
        d->setTextureOffset({static_cast<float>(col) * 0.2f, static_cast<float>(row) * 0.5f});
      col += 1;
    }
    if (col == t_col) {
      col = 0;
      row += 1;
    }
    nextFire = now + speed;
  }
  // The tenth step takes col 4, row 1 to col 0, row 2, so end is set in that same call.
  if (col == 0 && row == t_row) end = true;
}

void destrScript::Dispose() {
  node().destroy();
}
