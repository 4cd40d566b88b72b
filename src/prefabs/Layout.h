#pragma once

#include <string>
#include <string_view>

#include "scene/Math.h"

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
};

// A picture at its art size (times style.scale), at `at` in its parent's engine units.
scene::Node* picture(scene::World& w, scene::Node& parent, std::string name, std::string_view art,
                     scene::Vec3 at, const PictureStyle& style);
// A picture with a hit area of its size and a GameButton.
GameButton* button(scene::World& w, scene::Node& parent, std::string name, std::string_view art,
                   scene::Vec3 at, const PictureStyle& style);

}  // namespace prefabs
