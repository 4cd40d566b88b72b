#pragma once

#include <string>

namespace scene {

// Names the process to the desktop before any window or sound opens: the window class (X11)
// and app id (Wayland) that desktops match to the installed entry of the same name, and the
// name sound servers list.
void setDesktopIdentity(const std::string& appId, const std::string& appName);

// Why no window could be shown on this machine, in words for the player; empty when a display
// is there to try. Only the environment is read: nothing is opened.
std::string missingDisplay();

// True for SDL's video drivers that draw nowhere a player could see.
bool isInvisibleVideoDriver(const char* name);

}  // namespace scene
