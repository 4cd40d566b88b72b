#pragma once

#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

// The board's effects. The laser's two sheets come from registerEffectPrefabs.
inline constexpr std::string_view kLaserLink = "Laser_link";
inline constexpr std::string_view kBombExplosionLink = "BombExplosion_Link";
inline constexpr std::string_view kShakerLink = "Shaker_link";

void registerBoardEffectPrefabs(scene::World& world);

}  // namespace prefabs
