#pragma once

#include <string_view>

class PageInterface;

namespace scene {
class World;
}

namespace prefabs {

// The prompt pop-up, its row templates, and the loader the pages fetch the app icon with.
inline constexpr std::string_view kPopUpLink = "PopUp_link";
inline constexpr std::string_view kPromptHttpLink = "PromptHttp_link";

void registerPopupPrefabs(scene::World& world);
// Gives a page template the pop-up and loader templates its prompts use.
void linkPrompts(PageInterface& page);

}  // namespace prefabs
