#pragma once

#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

// The level map: the page and the objects it clones.
inline constexpr std::string_view kLevelPageLink = "LevelPage_link";
inline constexpr std::string_view kLevelEmptyLink = "LevelEmpty_link";
inline constexpr std::string_view kSelectThumeLink = "selectThume_link";
inline constexpr std::string_view kSelectPointLink = "selectPoint_link";
inline constexpr std::string_view kYouIconLink = "YouIcon_link";
inline constexpr std::string_view kPageLockLink = "PageLock_link";

// Draw order of the map on the default layer.
inline constexpr int kLevelBackgroundOrder = 0;
inline constexpr int kLevelDotOrder = 1;
inline constexpr int kLevelThumbOrder = 2;
inline constexpr int kLevelThumbTopOrder = 3;
inline constexpr int kLevelDigitOrder = 4;
inline constexpr int kLevelMarkerOrder = 5;
inline constexpr int kLevelPageLockOrder = 6;
inline constexpr int kLevelButtonOrder = 7;

// Needs registerTextPrefabs (the digits).
void registerLevelPrefabs(scene::World& world);

}  // namespace prefabs
