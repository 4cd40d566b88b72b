#pragma once

namespace scene {
class World;
}

namespace prefabs {

// The input object sits this far behind the page (engine z), so a window's buttons over the
// board are picked before it.
inline constexpr float kMouseDepth = 0.5f;

// The board page (under GameScene's kMainPageLink), its field, bricks and input object. Needs
// the text, effect, board-effect, gem, window, page, popup and update-view prefabs.
void registerMainPagePrefabs(scene::World& world);

}  // namespace prefabs
