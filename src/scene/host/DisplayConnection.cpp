// Apart from Window.cpp because SDL's window-system header brings in Xlib, whose macros and
// typedefs (Window, None, Bool...) are best kept out of the rest of the engine.
#include "scene/host/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

namespace scene {

int displayConnectionFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

void waitForDisplay(int fd, int ms) {
  if (ms <= 0) return;
  if (fd < 0) {
    SDL_Delay(static_cast<Uint32>(ms));
    return;
  }
  pollfd p{fd, POLLIN, 0};
  (void)poll(&p, 1, ms);
}

}  // namespace scene
