#pragma once

#include "app/NavAction.h"
#include "scene/host/Input.h"

// The keyboard's meaning: arrows move, Enter and Space act, Escape (or Backspace) goes back,
// H asks for a hint, Page Up / Page Down flip the level map, F11 and Alt+Enter switch
// fullscreen. Only the arrows follow the system's key repeat; a held Enter acts once.
NavAction keyboardAction(const scene::InputEvent& e);
