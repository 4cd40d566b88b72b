#pragma once

#include <string>

#include "scene/core/Math.h"

namespace scene {

class Node;

// Where a renderer keeps this drawable's picture as last drawn (its size and region), so that
// the next frame finds it without building a key and searching; the renderer checks the note
// before trusting it. Not part of the look: changing it changes nothing on screen.
struct DrawCacheNote {
  unsigned long long owner = 0;  // the cache that wrote it (0: none)
  unsigned long long generation = 0;
  void* source = nullptr;
  void* entry = nullptr;
  int width = 0, height = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// What a node draws: a textured quad centred on the node. Every setter marks the scene changed
// so an unchanged frame need not be drawn.
class Drawable {
 public:
  explicit Drawable(Node& owner) : owner_(&owner) {}

  const std::string& texture() const { return texture_; }
  void setTexture(std::string name);
  // Quad size in engine units at scale 1.
  Vec2 size() const { return size_; }
  void setSize(Vec2 size);
  // The sprite's own colour and the material's colour; the drawn colour is their product.
  Color color() const { return color_; }
  void setColor(Color c);
  Color materialColor() const { return material_; }
  void setMaterialColor(Color c);
  Color drawnColor() const { return color_ * material_; }
  // Texture coordinates: offset and tiling, so sprite sheets are addressed by offset.
  Vec2 textureOffset() const { return offset_; }
  void setTextureOffset(Vec2 o);
  Vec2 textureScale() const { return tiling_; }
  void setTextureScale(Vec2 s);
  const std::string& sortingLayer() const { return layer_; }
  void setSortingLayer(std::string name);
  int orderInLayer() const { return order_; }
  void setOrderInLayer(int order);
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  DrawCacheNote& cacheNote() const { return note_; }

 private:
  void touch();
  Node* owner_;
  std::string texture_;
  Vec2 size_{1, 1};
  Color color_{};
  Color material_{};
  Vec2 offset_{0, 0};
  Vec2 tiling_{1, 1};
  std::string layer_ = "Default";
  int order_ = 0;
  bool enabled_ = true;
  mutable DrawCacheNote note_;
};

// A 2D hit area in the node's local space, centred on the node plus an offset.
struct HitArea {
  enum class Shape { Box, Circle };
  Shape shape = Shape::Box;
  Vec2 size{1, 1};  // box width and height, engine units at scale 1
  float radius = 0.5f;
  Vec2 offset{0, 0};
  bool enabled = true;
};

}  // namespace scene
