#pragma once

#include <string>

#include "scene/core/Routine.h"
#include "windows/WindowsBase.h"

// "New Record" over the board: plays its sound, stays 1.5 s after it has entered, then leaves
// on its own. Nothing in it can be pressed.
class newRecordWin : public WindowsBase {
 public:
  std::string UFont_link;
  scene::Ref<scene::Node> recordTxt;

  static constexpr float SHOW_TIME = 1.5f;

  void init();
  void WindowsIn() override;
  void WindowsOut(const std::string& Type) override;

 private:
  scene::Routine CloseLater();
};
