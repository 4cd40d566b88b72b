#pragma once

#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

// Window templates. Each builds the window under the parent (its owner page), centred on the
// parent; the owner sets Game and calls the window's init.
inline constexpr std::string_view kPausedWinLink = "PausedWin_link";
inline constexpr std::string_view kOverWinLink = "OverWin_link";
inline constexpr std::string_view kComlpetedWinLink = "ComlpetedWin_link";
inline constexpr std::string_view kNewRecordWinLink = "newRecordWin_link";
// The menu's offer of the game kept at the last quit; a shade under it takes the presses meant
// for the page.
inline constexpr std::string_view kResumeWinLink = "ResumeWin_link";
inline constexpr std::string_view kModeOverWinLink = "ModeOverWin_link";
// The captions of the windows: the caption font at the windows' sizes.
inline constexpr std::string_view kWinUFontLink = "WinUFont_link";
inline constexpr std::string_view kPauseUFontLink = "PauseUFont_link";

// Sorting layers the windows draw on: the pop-ups on "win", the new-record note on the board's
// "GroundLayer". The page that opens them lists both.
inline constexpr std::string_view kWinLayer = "win";
inline constexpr std::string_view kGroundLayer = "GroundLayer";

// Needs registerTextPrefabs (the caption font and the digits).
void registerWindowPrefabs(scene::World& world);

}  // namespace prefabs
