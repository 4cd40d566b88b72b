#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace scene {
class World;
}

namespace prefabs {

// The game's root: the camera with its screen adaptation, the two sound players and the
// application controller with every link set. Instantiated once at launch.
inline constexpr std::string_view kGameSceneTemplate = "GameScene";
inline constexpr std::string_view kAndroidBridgeLink = "AndroidManager_link";
inline constexpr std::string_view kIphoneBridgeLink = "IphoneManager_link";
inline constexpr std::string_view kTimerLink = "Timer_link";
// The board page's template; the other pages come from their own prefab files.
inline constexpr std::string_view kMainPageLink = "MainPage_link";

// The controller's page slots, in slot order (menu, level map, help, high score, board, editor,
// modes).
std::array<std::string, 7> pageTemplates();
// Drawing order of the game's layers, bottom first.
std::vector<std::string> gameLayers();

// Which of the host's web links lead anywhere: a control whose press could only be logged is
// not shown (the promotion icon without a store page, the pause window's invitation to the
// maker's other games without their page). Both on until the host says otherwise.
struct OfferedLinks {
  bool moreGames = true;
  bool store = true;
};
void setOfferedLinks(OfferedLinks links);
OfferedLinks offeredLinks();

// Registers every template the game uses and the game's sorting layers.
void registerGameScene(scene::World& world);
// Whether every page the controller can switch to has its template: until then a player
// could reach a page that is not there.
bool gameSceneComplete(const scene::World& world);

}  // namespace prefabs
