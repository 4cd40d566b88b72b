#include "display/BaseSprite.h"

#include <cmath>

#include "display/CoordinateSystem.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void BaseSprite::setX(float v) {
  _x = v;
  SetFlashPostion(v, _y);
}

void BaseSprite::setY(float v) {
  _y = v;
  SetFlashPostion(_x, v);
}

void BaseSprite::setRotation(float v) {
  _rotation = v;
  SetFlashRotation();
}

void BaseSprite::setAlpha(float v) {
  _alpha = v;
  alphaTo(node(), v);
}

// Visibility is kept in _alpha itself, so hiding at alpha 0.5 and showing again gives 1, not 0.5.
void BaseSprite::setVisible(bool v) {
  scene::HitArea* hit = node().hitArea();
  if (v) {
    if (_alpha != 1) {
      _alpha = 1;
      alphaTo(node(), 1);
    }
    if (hit) hit->enabled = true;
    return;
  }
  if (_alpha == 0) return;
  _alpha = 0;
  alphaTo(node(), 0);
  if (hit) hit->enabled = false;
}

float BaseSprite::scale() const {
  return node().localScale().x;
}

void BaseSprite::setScale(float v) {
  node().setLocalScale({v, v, v});
}

// Design (340, 300) becomes centred (100, 100), which is one engine unit right of and above the
// centre.
void BaseSprite::SetFlashPostion(float x, float y) {
  _x = x;
  _y = y;
  SetPostion(CoordinateSystem::FlashXToWorldX(x), CoordinateSystem::FlashYToWorldY(y));
}

void BaseSprite::SetPostion(float x, float y) {
  const float z = keepZ_ ? node().position().z : 0.0f;
  node().setPosition({x / 100, y / 100, z});
}

void BaseSprite::SetLocalPostion(float x, float y) {
  const float z = keepZ_ ? node().position().z : 0.0f;
  node().setLocalPosition({x / 100, y / 100, z});
}

void BaseSprite::SetFlashRotation() {
  if (std::isnan(_rotation)) {
    scene::Log::warn("is Nan============", _rotation);
    return;
  }
  // The sign flips because design y points down and world y points up.
  node().setRotation(-_rotation);
}

void BaseSprite::alphaTo(scene::Node& target, float a) {
  for (size_t i = 0; i < target.childCount(); ++i)
    if (scene::Node* c = target.child(i)) alphaTo(*c, a);
  if (scene::Drawable* d = target.drawable()) d->setMaterialColor({1, 1, 1, a});
}

void BaseSprite::onEnterFrame(std::string handler, scene::ParamsPtr para) {
  // Zero marks the clock as unrecorded, so the wait starts at the first tick, not here.
  LastTime = 0;
  UpdateHandle = std::move(handler);
  UpdatePara = std::move(para);
  Runing = true;
}

void BaseSprite::RemoveEnterFrame() {
  Runing = false;
  UpdateHandle.clear();
  UpdatePara.reset();
}

void BaseSprite::Dispose() {
  RemoveEnterFrame();
  node().destroy();
}

void BaseSprite::update() {
  if (Runing && !PauseRuning) DoEnterEvent();
}

double BaseSprite::nextWake() const {
  if (!Runing || PauseRuning) return kNever;
  if (LastTime == 0 || DalayTime <= 0) return 0;
  return floatDue(LastTime, DalayTime);
}

void BaseSprite::DoEnterEvent() {
  const float now = static_cast<float>(world().time());
  if (LastTime == 0) LastTime = now;
  if (now - LastTime < DalayTime) return;
  // Taking now, instead of adding DalayTime, means a long frame causes one call and no burst of
  // late ones.
  LastTime = now;
  // Keep the table alive through the call even if the handler replaces it.
  const scene::ParamsPtr para = UpdatePara;
  if (para && para->has("target")) {
    scene::Node* target = para->getNode("target");
    if (!target || target->destroying()) {
      scene::Log::warn("handler '", UpdateHandle, "' skipped: its target is gone");
      return;
    }
    target->call(UpdateHandle, para);
    return;
  }
  node().call(UpdateHandle, para);
}
