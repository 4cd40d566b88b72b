#pragma once

// Engine-internal: SDL keyboard and game controller events to the host's input events, and the
// controllers opened as they are plugged in.

#include <SDL.h>

#include <map>
#include <optional>

#include "scene/host/Input.h"

namespace scene {

// Nothing for an event that is neither a key, a controller nor the pointer.
std::optional<InputEvent> translateInput(const SDL_Event& e);

// Opens each game controller SDL reports added (also those present at start) and closes it when
// it is removed, so its buttons and sticks arrive as controller events.
class Gamepads {
 public:
  // Starts SDL's game controller subsystem; without it no controller ever appears (logged).
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Call for every event before translating it.
  void handle(const SDL_Event& e);
  size_t count() const { return open_.size(); }

 private:
  bool init_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace scene
