#include "display/AdapteInterface.h"

#include "scene/core/Node.h"

void AdapteInterface::MoveBy(scene::Node& obj, float byNum) {
  scene::Vec3 p = obj.position();
  p.y += byNum;
  obj.setPosition(p);
}

void AdapteInterface::MoveLocalBy(scene::Node& obj, float byNum) {
  scene::Vec3 p = obj.localPosition();
  p.y += byNum;
  obj.setLocalPosition(p);
}
