#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scene/core/Math.h"

class GameButton;
namespace scene {
class Node;
class World;
}  // namespace scene

namespace prefabs {

// A point of the 480 x 800 design screen: from its top-left corner, x right, y down. Every
// prefab places things with it; `centred` and `offset` turn it into engine units.
struct At {
  float x = 0;
  float y = 0;
};

// Engine position of a design point relative to the design screen's centre (where pages and
// windows are centred on their parent).
scene::Vec3 centred(At a);
// Engine offset of a design displacement (x right, y down), for things placed relative to a
// parent's own centre.
scene::Vec3 offset(At a);

struct PictureStyle {
  std::string_view layer;  // empty: the default layer
  int order = 0;
  float scale = 1;
  // Drawn size when the art manifest does not know the picture (engine units).
  scene::Vec2 fallback{0.5f, 0.5f};
  // A sheet of cols x rows frames: one frame is drawn, the texture tiled down to it.
  int cols = 1;
  int rows = 1;
  // Drawn this tall with the art's proportions (engine units; 0: the art's own size).
  float height = 0;
  // Drawn this size whatever the art's (engine units).
  std::optional<scene::Vec2> size;
};

// The size `picture` draws art at with this style, before any scaling by a parent.
scene::Vec2 drawnSize(std::string_view art, const PictureStyle& style);

// An empty node at `at` in its parent's engine units, for captions and hit areas to hang on.
scene::Node* holder(scene::World& w, scene::Node& parent, std::string name, scene::Vec3 at);
// A picture at its drawn size, at `at` in its parent's engine units.
scene::Node* picture(scene::World& w, scene::Node& parent, std::string name, std::string_view art,
                     scene::Vec3 at, const PictureStyle& style);
// An untextured quad of `size`; the caller tints it. Only the style's layer and order count.
scene::Node* plate(scene::World& w, scene::Node& parent, std::string name, scene::Vec3 at,
                   scene::Vec2 size, const PictureStyle& style);
// A picture with a hit area of its size and a GameButton.
GameButton* button(scene::World& w, scene::Node& parent, std::string name, std::string_view art,
                   scene::Vec3 at, const PictureStyle& style);

}  // namespace prefabs
