#pragma once

#include <string>

#include "shell/MenuPage.h"

// How to play: eight lines of text in a frame, and the way back to the menu.
class HelpPage : public ShellPage {
 public:
  std::string Empty_link;
  scene::Ref<GameButton> Back;
  scene::Ref<scene::Node> BgKuang;
  float nextY = 2.35f;  // world y of the next line's holder
  float AddY = -0.48f;

  void start() override;
  void Adaptation() override;
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override;

  void Backhandle();
};
