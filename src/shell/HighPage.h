#pragma once

#include <array>

#include "board/GameMode.h"
#include "shell/MenuPage.h"

class GameScoreScript;

// The stored high score of the current score mode, with ranking and play; under it the best
// of each other mode, each on its own row.
class HighPage : public ShellPage {
 public:
  struct ModeBest {
    GameMode mode = GameMode::Timed;
    scene::Ref<scene::Node> Label;
    scene::Ref<GameScoreScript> Best;
  };
  // In the order of gamemode::kOtherModes.
  std::array<ModeBest, 2> ModeBests;
  // "Levels" over the levels' total.
  scene::Ref<scene::Node> LevelsLabel;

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
