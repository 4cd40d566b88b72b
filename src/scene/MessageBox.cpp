#include "scene/MessageBox.h"

#include <SDL.h>

#include "scene/Log.h"

namespace scene {

bool showMessageBox(const std::string& title, const std::string& text) {
  // Only the window opens the video subsystem: without it there is no display to show on.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    Log::info("message window (no display): ", title, ": ", text);
    return false;
  }
  Log::info("message window: ", title, ": ", text);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                               SDL_GetKeyboardFocus()) != 0) {
    Log::warn("message window could not be shown: ", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace scene
