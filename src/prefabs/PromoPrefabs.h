#pragma once

#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

// The floating promotion icon: a picture in a gold frame that is its button, with the loader
// template it fetches the picture with.
inline constexpr std::string_view kFlowAdsLink = "FlowAds_link";
inline constexpr std::string_view kFlowAdsHttpLink = "FlowAdsHttp_link";

void registerPromoPrefabs(scene::World& world);

}  // namespace prefabs
