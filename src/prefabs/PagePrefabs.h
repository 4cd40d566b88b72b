#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scene {
class World;
}

namespace prefabs {

// Page templates for the controller's page slots. Each builds the whole page under the parent
// (the controller), centred on it.
inline constexpr std::string_view kMenuPageLink = "MenuPage";
inline constexpr std::string_view kHelpPageLink = "HelpPage";
inline constexpr std::string_view kHighPageLink = "HighPage";
inline constexpr std::string_view kModesPageLink = "ModesPage";
// The empty holder a help line is centred on.
inline constexpr std::string_view kEmptyLink = "Empty_link";
// The caption font at the pages' sizes: button captions, and the smaller help text.
inline constexpr std::string_view kPageUFontLink = "PageUFont_link";
inline constexpr std::string_view kHelpUFontLink = "HelpUFont_link";
// The one sorting layer the pages draw on.
inline constexpr std::string_view kPageLayer = "GroundLayer";

// The menu's background, shown as the launch picture until the first page is up.
inline constexpr const char* kLaunchPicture = "art/pages/menu_background.png";
// Every picture the menu draws when it first shows, the launch picture first: decoded ahead
// while the game starts up.
std::vector<std::string> startupPictures();

// Needs registerTextPrefabs (the caption font and the digits) and registerEffectPrefabs (the
// number tween).
void registerPagePrefabs(scene::World& world);

}  // namespace prefabs
