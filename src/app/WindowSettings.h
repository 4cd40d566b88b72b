#pragma once

#include <optional>
#include <string>

#include "scene/host/Window.h"

// The desktop host's own settings, apart from the game's preference store: where the window was
// and whether it was fullscreen, kept between runs in a small JSON file in the XDG config
// folder. A missing or broken file gives the defaults (one log line); a write replaces the
// file whole or not at all.
namespace windowsettings {

inline constexpr const char* kFileName = "window.json";

// $XDG_CONFIG_HOME/orbelle/window.json, else ~/.config/orbelle/window.json.
std::string defaultPath();

// Nothing when the file is missing, unreadable or not a placement (logged once).
std::optional<scene::WindowPlacement> load(const std::string& path);
// Makes the folder if needed; false (logged) when it cannot be written.
bool save(const std::string& path, const scene::WindowPlacement& placement);

// The file's text for a placement, and a placement from a file's text.
std::string format(const scene::WindowPlacement& placement);
std::optional<scene::WindowPlacement> parse(const std::string& text, std::string* why);

}  // namespace windowsettings
