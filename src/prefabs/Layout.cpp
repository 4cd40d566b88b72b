#include "prefabs/Layout.h"

#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"

namespace prefabs {

scene::Vec3 centred(At a) {
  return {CoordinateSystem::FlashXToWorldX(a.x) / 100, CoordinateSystem::FlashYToWorldY(a.y) / 100,
          0};
}

// Only the scale and the direction of y change, with no shift of origin: (-30, -36) becomes (-0.3,
// 0.36), up and left of the parent's centre.
scene::Vec3 offset(At a) {
  return {a.x / 100, -a.y / 100, 0};
}

// Precedence is size, then height, then the art's own size, then fallback; scale multiplies
// whichever won. A 2 x 1 picture with height 0.5 comes out 1 x 0.5, and unknown art with that
// height becomes a 0.5 square.
scene::Vec2 drawnSize(std::string_view art, const PictureStyle& style) {
  scene::Vec2 size = style.fallback;
  if (style.size) {
    size = *style.size;
  } else if (const ArtSize s = artSize(art); style.height > 0) {
    const bool known = s.found && s.h > 0;
    size = {known ? s.w * style.height / s.h : style.height, style.height};
  } else if (s.found) {
    size = {s.w / static_cast<float>(style.cols), s.h / static_cast<float>(style.rows)};
  }
  return {size.x * style.scale, size.y * style.scale};
}

scene::Node* holder(scene::World& w, scene::Node& parent, std::string name, scene::Vec3 at) {
  scene::Node* n = w.createNode(std::move(name), &parent);
  n->setLocalPosition(at);
  return n;
}

scene::Node* plate(scene::World& w, scene::Node& parent, std::string name, scene::Vec3 at,
                   scene::Vec2 size, const PictureStyle& style) {
  scene::Node* n = holder(w, parent, std::move(name), at);
  scene::Drawable& d = n->addDrawable();
  d.setSize(size);
  if (!style.layer.empty()) d.setSortingLayer(std::string(style.layer));
  d.setOrderInLayer(style.order);
  return n;
}

scene::Node* picture(scene::World& w, scene::Node& parent, std::string name, std::string_view art,
                     scene::Vec3 at, const PictureStyle& style) {
  scene::Node* n = plate(w, parent, std::move(name), at, drawnSize(art, style), style);
  scene::Drawable& d = *n->drawable();
  d.setTexture(std::string(art));
  // A sheet of 4 x 2 frames gets a texture scale of 0.25 x 0.5.
  if (style.cols != 1 || style.rows != 1)
    d.setTextureScale(
        {1.0f / static_cast<float>(style.cols), 1.0f / static_cast<float>(style.rows)});
  return n;
}

GameButton* button(scene::World& w, scene::Node& parent, std::string name, std::string_view art,
                   scene::Vec3 at, const PictureStyle& style) {
  scene::Node* n = picture(w, parent, std::move(name), art, at, style);
  n->addHitArea().size = n->drawable()->size();
  return n->addComponent<GameButton>();
}

}  // namespace prefabs
