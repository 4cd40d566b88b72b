#pragma once

#include "shell/MenuPage.h"

class GameScoreScript;

// The stored high score of the current score mode, with ranking and play.
class HighPage : public ShellPage {
 public:
  scene::Ref<scene::Node> WinKuang;
  scene::Ref<GameButton> Back;
  scene::Ref<GameButton> RankButom;
  scene::Ref<GameButton> StartButtom;
  scene::Ref<GameScoreScript> HighNum;

  void start() override;
  void Adaptation() override;
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override;

  void Backhandle();
  void PlayHandle();
};
