#include "board/BoardEffects.h"

#include <algorithm>

#include "board/BombExplosion.h"
#include "board/FieldShaker.h"
#include "board/Laser.h"
#include "display/ScreenAdaptation.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"

namespace {

// Returns the T on a new instance of the template. An instance without a T is destroyed again, so
// a wrong template leaves no stray node under the parent.
template <class T>
T* make(scene::Node* parent, const std::string& link, const char* what) {
  if (!parent || parent->destroying()) {
    scene::Log::warn("BoardEffects===no parent for===", what);
    return nullptr;
  }
  scene::Node* n = parent->world().instantiate(link, parent);
  T* t = n ? n->getComponent<T>() : nullptr;
  if (!t) {
    scene::Log::warn("BoardEffects===cannot make===", what, "===", link);
    if (n) n->destroy();
  }
  return t;
}

}  // namespace

Laser* BoardEffects::addLaser(scene::Node& page, const std::string& Laser_link, int Type, float xx,
                              float yy, int scaleNum) {
  Laser* laser = make<Laser>(&page, Laser_link, "laser");
  if (!laser) return nullptr;
  laser->init(Type, xx, yy, scaleNum);
  // The laser may already be on its way out after init, and the caller then gets null instead of a
  // dying object.
  return laser->destroying() ? nullptr : laser;
}

FieldShaker* BoardEffects::addShaker(PageInterface& page, const std::string& Shaker_link,
                                     scene::Node* ShakerParent,
                                     std::vector<scene::Ref<FieldShaker>>& m_shakers) {
  FieldShaker* shaker = make<FieldShaker>(ShakerParent, Shaker_link, "shaker");
  if (!shaker) return nullptr;
  ScreenAdaptation* camera = nullptr;
  if (GameControl* control = page.Control.get()) camera = control->CameraObject.get();
  if (!camera) scene::Log::warn("BoardEffects===shaker without a camera");
  // A missing camera is only logged: the shaker is still set up, with a null camera, and listed.
  shaker->init(camera, &page);
  m_shakers.emplace_back(shaker);
  return shaker;
}

void BoardEffects::releaseShaker(std::vector<scene::Ref<FieldShaker>>* m_shakers,
                                 FieldShaker* Tmp_FShaker) {
  if (!m_shakers) return;
  // Entries whose shaker is gone read as null; they are dropped even when no shaker is passed in.
  std::erase_if(*m_shakers, [](const scene::Ref<FieldShaker>& s) { return !s; });
  if (!Tmp_FShaker) return;
  auto it = std::find_if(m_shakers->begin(), m_shakers->end(),
                         [Tmp_FShaker](const auto& s) { return s.sameAs(Tmp_FShaker); });
  if (it == m_shakers->end()) return;
  // Erasing before Dispose means a nested release of the same shaker finds no entry and stops.
  m_shakers->erase(it);
  Tmp_FShaker->Dispose();
}

BombExplosion* BoardEffects::addBombatPos(scene::Node& page, const std::string& BombExplosion_Link,
                                          float xx, float yy) {
  BombExplosion* blast = make<BombExplosion>(&page, BombExplosion_Link, "blast");
  if (!blast) return nullptr;
  scene::Node& n = blast->node();
  n.setPosition({xx, yy, 0});
  if (scene::Drawable* d = n.drawable()) d->setSortingLayer("Effect");
  return blast;
}
