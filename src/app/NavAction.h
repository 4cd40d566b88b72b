#pragma once

#include <string_view>

// What a key or a controller button asks of the game, whatever pressed it.
enum class NavAction {
  None,
  Up,
  Down,
  Left,
  Right,
  Activate,  // a tap at the cursor, or the focused button
  Back,      // the visible page's or window's way back or out
  Pause,     // the board's pause button; elsewhere as Activate
  Hint,
  PrevPage,
  NextPage,
  ToggleFullscreen,
  // The level editor's: take back or redo the last change, clear the square under the cursor.
  Undo,
  Redo,
  Clear,
};

std::string_view navActionName(NavAction a);
