#pragma once

#include "shell/GameControl.h"

namespace testsupport {

// The controller without its start-up (configuration download, timers), so a scene holds only
// what its test builds. The progress flush at quit and focus loss is off unless asked for.
class QuietControl : public GameControl {
 public:
  bool flushOnExit = false;

  void start() override {}
  void onQuit() override {
    if (flushOnExit) GameControl::onQuit();
  }
  void onFocus(bool focused) override {
    if (flushOnExit) GameControl::onFocus(focused);
  }
};

}  // namespace testsupport
