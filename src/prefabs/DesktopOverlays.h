#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scene {
class Node;
class World;
}  // namespace scene

// What the desktop host shows over the game in place of the phone's own: the toast, the message
// window and the local leaderboard. Built under the main camera's node so they stay put while the
// camera slides.
namespace prefabs {

inline constexpr std::string_view kDesktopToastLink = "DesktopToast_link";
inline constexpr std::string_view kDesktopLeaderboardLink = "DesktopLeaderboard_link";
inline constexpr std::string_view kDesktopMessageLink = "DesktopMessage_link";
// The topmost sorting layer; everything of the overlays draws on it.
inline constexpr std::string_view kOverlayLayer = "Overlay";

// Object names inside the templates.
inline constexpr std::string_view kToastObject = "DesktopToast_obj";
inline constexpr std::string_view kLeaderboardObject = "DesktopLeaderboard_obj";
// A full-screen catcher under the panel (with a GameButton): any tap outside the close button.
inline constexpr std::string_view kLeaderboardBackdrop = "Backdrop";
// The close button (with a GameButton).
inline constexpr std::string_view kLeaderboardClose = "CloseButton";
// Holder of the laid-out rows.
inline constexpr std::string_view kLeaderboardRows = "Rows";
inline constexpr std::string_view kMessageObject = "DesktopMessage_obj";
// The message's full-screen catcher (a GameButton that does nothing: the page below stays
// untouched while the message is up) and its OK button.
inline constexpr std::string_view kMessageBackdrop = "Backdrop";
inline constexpr std::string_view kMessageOk = "OkButton";

// Registers both templates and puts the overlay layer on top of the scene's own layers (the
// text prefabs must be registered too).
void registerDesktopOverlays(scene::World& world, std::vector<std::string> sceneLayers);

// A world that shows only the overlays, for a game that cannot start: the text prefabs, the
// overlay templates, a camera framing the design screen and the menu's background.
void buildOverlayStage(scene::World& world);

// Where an overlay goes: the main camera's node, else the scene's hidden root.
scene::Node& overlayParent(scene::World& world);

// Lays a message into a toast made from the template: wrapped to the panel's width (at most
// four lines, the rest cut), panel sized to the text.
void setToastText(scene::Node& toast, std::string_view text);

// Lays a title and a text into a message made from the template. The text may hold anything
// (paths, punctuation): it is set in the system's sans face, wrapped to the panel, and the panel
// grows to fit it.
void setMessageText(scene::Node& message, std::string_view title, std::string_view text);

// One row of the leaderboard, already formatted.
struct LeaderboardLine {
  std::string rank;
  std::string score;
  std::string date;
};
// Replaces the rows of a leaderboard made from the template; no rows shows a "no scores" line.
void setLeaderboardLines(scene::Node& board, const std::vector<LeaderboardLine>& lines);
// Replaces the title ("High Scores") and the line under the rows ("Tap to close").
void setLeaderboardHeading(scene::Node& board, const std::string& title, const std::string& hint);

}  // namespace prefabs
