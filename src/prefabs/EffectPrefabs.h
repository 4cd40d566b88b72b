#pragma once

#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

inline constexpr std::string_view kChangeTweenNumLink = "ChangeTweenNum_link";
inline constexpr std::string_view kSaleTweenNumLink = "SaleTweenNum_link";
inline constexpr std::string_view kPopScoreLink = "PopScore_link";
// Sprite sheets with a MovieAnim, set to their sheet's rows and columns; the owner calls
// init(rows, cols, destroySelf, loop) and steps enterFrame().
inline constexpr std::string_view kLaserHLink = "MovieAnim_laser_h_link";
inline constexpr std::string_view kLaserVLink = "MovieAnim_laser_v_link";
inline constexpr std::string_view kGemExplosionLink = "MovieAnim_gem_explosion_link";
inline constexpr std::string_view kBombBlastLink = "MovieAnim_bomb_blast_link";

// The two number tweens, the points pop-up and the sprite-sheet objects. The pop-up's digits
// come from registerTextPrefabs.
void registerEffectPrefabs(scene::World& world);

}  // namespace prefabs
