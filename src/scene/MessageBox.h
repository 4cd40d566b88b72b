#pragma once

#include <string>

namespace scene {

// A native message window with one OK button, over the game window. It blocks until the player
// closes it. With no window open (headless runs, tests) nothing is shown and the text is only
// logged. True when the window was shown.
bool showMessageBox(const std::string& title, const std::string& text);

}  // namespace scene
