#pragma once

#include <string>
#include <string_view>

// An http or https address with nothing a launcher could misread: no spaces, no control
// characters, not starting with "-".
bool isWebLink(std::string_view url);
// A store identifier as the game's settings carry it, e.g. "com.maker.game".
bool isStoreIdentifier(std::string_view id);

// Hands one web address to the desktop's opener (xdg-open) as its only argument, without a
// shell. False (logged) for an address isWebLink refuses or when the opener cannot start.
bool openWithDesktop(const std::string& url);
