#pragma once

#include <string>

#include "windows/WindowsBase.h"

class GameButton;

// The pause window: "resume" goes back to play, "Back" leaves the level.
class PausedWin : public WindowsBase {
 public:
  std::string UFont_link;
  scene::Ref<GameButton> ResumeButton;
  scene::Ref<GameButton> MenuButton;
  scene::Ref<scene::Node> Txt;

  void init();
  void WindowsIn() override;
  void WindowsOut(const std::string& Type) override;
  void Dispose() override;

  void ResumeHandle();
  void MenuHandle();
  void MoreHandle();
};
