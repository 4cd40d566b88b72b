#include "board/BombExplosion.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"

void BombExplosion::lateUpdate() {
  const float now = static_cast<float>(world().time());
  if (end || now <= nextFire) return;
  if (y < kSide) {
    const float cell = 1.0f / static_cast<float>(kSide);
    if (scene::Drawable* d = node().drawable())
      d->setTextureOffset({static_cast<float>(x) * cell, static_cast<float>(y) * cell});
    x += 1;
    if (x >= kSide) {
      x = 0;
      y += 1;
    }
    // Timed from now, so a late frame delays the following cells instead of skipping them.
    nextFire = now + speed;
  }
  if (x == 0 && y == kSide) {
    end = true;
    node().destroy();
  }
}
