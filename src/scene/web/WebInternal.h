#pragma once

#include <string>
#include <string_view>

#include "scene/web/Web.h"

// Shared by the transfer engines (libcurl on the desktop, the browser's fetch).
namespace scene {

// "HTTP" -> "http"; empty when the address has no scheme.
std::string lowerScheme(std::string_view url);
// Why an address is not fetched at all; empty when it may be.
std::string refusal(std::string_view url, bool fileAllowed);

}  // namespace scene
