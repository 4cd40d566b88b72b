#include "board/Back.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void Back::setM_dets_number(int value) {
  if (value == _m_dets_number) return;
  _m_dets_number = value;
  // A negative count is stored but leaves the current look untouched.
  if (value < 0) return;
  if (scene::Node* old = BackObject.get()) old->destroy();
  BackObject.reset();
  if (value >= static_cast<int>(Back_link.size())) {
    scene::Log::warn("Back===no look for hits===", value);
    return;
  }
  const std::string& link = Back_link[static_cast<size_t>(value)];
  scene::Node* n = link.empty() ? nullptr : world().instantiate(link, &node());
  if (!n) {
    scene::Log::warn("Back===no look template===", link);
    return;
  }
  n->setPosition(node().position());
  BackObject = n;
}

void Back::init(int det, float xx, float yy) {
  SetFlashPostion(xx, yy);
  setM_dets_number(det);
}

bool Back::detonate() {
  // From a count of 2, two calls return true (2 to 1, 1 to 0) and the third returns false.
  if (_m_dets_number <= 0) return false;
  setM_dets_number(_m_dets_number - 1);
  return true;
}

void Back::Dispose() {
  Game.reset();
  Sprite::Dispose();
}
