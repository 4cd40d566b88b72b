#pragma once

#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

// The level-pack update view: built under the controller, which sets Control and calls init.
inline constexpr std::string_view kUpdateViewLink = "UpdateView_link";
// Its spinner and its loader.
inline constexpr std::string_view kUpdateLoadingLink = "UpdateLoading_link";
inline constexpr std::string_view kUpdateHttpLink = "UpdateHttp_link";

void registerUpdateViewPrefabs(scene::World& world);

}  // namespace prefabs
