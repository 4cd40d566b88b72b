#include "scene/core/Drawable.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"

namespace scene {

void Drawable::touch() {
  owner_->touch();
}

void Drawable::setTexture(std::string name) {
  if (name == texture_) return;
  texture_ = std::move(name);
  note_ = {};
  touch();
}
void Drawable::setSize(Vec2 s) {
  if (s == size_) return;
  size_ = s;
  touch();
}
void Drawable::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  touch();
}
void Drawable::setMaterialColor(Color c) {
  if (c == material_) return;
  material_ = c;
  touch();
}
void Drawable::setTextureOffset(Vec2 o) {
  if (o == offset_) return;
  offset_ = o;
  touch();
}
void Drawable::setTextureScale(Vec2 s) {
  if (s == tiling_) return;
  tiling_ = s;
  touch();
}
void Drawable::setSortingLayer(std::string name) {
  if (name == layer_) return;
  layer_ = std::move(name);
  owner_->world().drawOrderChanged();
  touch();
}
void Drawable::setOrderInLayer(int order) {
  if (order == order_) return;
  order_ = order;
  owner_->world().drawOrderChanged();
  touch();
}
void Drawable::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  owner_->world().drawOrderChanged();
  touch();
}

}  // namespace scene
