#include "scene/host/DesktopIdentity.h"

#include <SDL.h>

#include <cstring>

#include "scene/system/Platform.h"

namespace scene {

void setDesktopIdentity(const std::string& appId, const std::string& appName) {
  // SDL reads the class from the environment when video starts; a class the user set himself
  // is left alone. Later SDLs take the app id as a hint instead.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
  SDL_SetHint("SDL_APP_ID", appId.c_str());
  SDL_SetHint(SDL_HINT_APP_NAME, appName.c_str());
}

bool isInvisibleVideoDriver(const char* name) {
  return name != nullptr &&
         (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

std::string missingDisplay() {
  if constexpr (kBrowser) return {};  // the page's canvas
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && asked[0] != '\0') {
    if (isInvisibleVideoDriver(asked))
      return std::string("SDL_VIDEODRIVER=") + asked + " shows no window";
    return {};  // whoever named a driver knows where it draws
  }
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || x11[0] == '\0') && (wayland == nullptr || wayland[0] == '\0'))
    return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return {};
}

}  // namespace scene
