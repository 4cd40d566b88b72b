#include "display/Sprite.h"

#include "display/CoordinateSystem.h"
#include "scene/core/Node.h"

void Sprite::ReSetPostion() {
  const scene::Vec3 p = node().position();
  _x = CoordinateSystem::WorldXToFlashX(p.x * 100);
  _y = CoordinateSystem::WorldYToFlashY(p.y * 100);
}
