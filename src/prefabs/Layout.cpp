#include "prefabs/Layout.h"

#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "prefabs/TextPrefabs.h"
#include "scene/Node.h"
#include "scene/World.h"

namespace prefabs {

scene::Vec3 centred(At a) {
  return {CoordinateSystem::FlashXToWorldX(a.x) / 100, CoordinateSystem::FlashYToWorldY(a.y) / 100,
          0};
}

scene::Vec3 offset(At a) {
  return {a.x / 100, -a.y / 100, 0};
}

scene::Node* picture(scene::World& w, scene::Node& parent, std::string name, std::string_view art,
                     scene::Vec3 at, const PictureStyle& style) {
  scene::Node* n = w.createNode(std::move(name), &parent);
  n->setLocalPosition(at);
  scene::Drawable& d = n->addDrawable();
  d.setTexture(std::string(art));
  const ArtSize s = artSize(art);
  const scene::Vec2 size = s.found ? scene::Vec2{s.w, s.h} : style.fallback;
  d.setSize({size.x * style.scale, size.y * style.scale});
  if (!style.layer.empty()) d.setSortingLayer(std::string(style.layer));
  d.setOrderInLayer(style.order);
  return n;
}

GameButton* button(scene::World& w, scene::Node& parent, std::string name, std::string_view art,
                   scene::Vec3 at, const PictureStyle& style) {
  scene::Node* n = picture(w, parent, std::move(name), art, at, style);
  n->addHitArea().size = n->drawable()->size();
  return n->addComponent<GameButton>();
}

}  // namespace prefabs
