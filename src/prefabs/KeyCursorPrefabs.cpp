#include "prefabs/KeyCursorPrefabs.h"

#include <algorithm>
#include <array>

#include "prefabs/DesktopOverlays.h"
#include "prefabs/Layout.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

namespace {

constexpr const char* kCornerArt = "art/ui/key_cursor_corner.png";
// One bracket's drawn size; its art is the top-left corner.
constexpr float kCorner = 0.2f;
constexpr int kOrder = 30;  // over the toast and the leaderboard

struct Corner {
  const char* name;
  float sx, sy;  // which way it faces: mirrored from the top-left one
};
constexpr std::array<Corner, 4> kCorners{
    {{"TopLeft", 1, 1}, {"TopRight", -1, 1}, {"BottomLeft", 1, -1}, {"BottomRight", -1, -1}}};

scene::Node* buildCursor(scene::World& w, scene::Node& parent) {
  scene::Node* root = prefabs::holder(w, parent, std::string(prefabs::kKeyCursorObject), {});
  for (const Corner& c : kCorners) {
    scene::Node* n = prefabs::picture(
        w, *root, c.name, kCornerArt, {},
        {.layer = prefabs::kOverlayLayer, .order = kOrder, .size = scene::Vec2{kCorner, kCorner}});
    n->setLocalScale({c.sx, c.sy, 1});
  }
  prefabs::setKeyCursorSize(*root, 0.58f, 0.58f);
  return root;
}

}  // namespace

namespace prefabs {

void registerKeyCursor(scene::World& world) {
  world.registerTemplate(std::string(kKeyCursorLink), buildCursor);
}

void setKeyCursorSize(scene::Node& cursor, float width, float height) {
  // A bracket's corner sits on the framed rectangle's corner, grown by the margin.
  const float hx = std::max(width, kCorner) * 0.5f + kKeyCursorMargin - kCorner * 0.5f;
  const float hy = std::max(height, kCorner) * 0.5f + kKeyCursorMargin - kCorner * 0.5f;
  for (const Corner& c : kCorners) {
    scene::Node* n = cursor.find(c.name);
    if (!n) {
      scene::Log::error("key cursor: no ", c.name);
      continue;
    }
    const scene::Vec3 at{-c.sx * hx, c.sy * hy, 0};
    const scene::Vec3 was = n->localPosition();
    if (was.x != at.x || was.y != at.y) n->setLocalPosition(at);
  }
}

}  // namespace prefabs
