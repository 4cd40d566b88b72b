#pragma once

#include <array>

#include "board/GameMode.h"
#include "shell/MenuPage.h"

class GameScoreScript;

// The other ways to play beside the level map: one button per mode, each with the mode's best
// score under it, and Back to the menu.
class ModesPage : public ShellPage {
 public:
  struct Entry {
    GameMode mode = GameMode::Timed;
    scene::Ref<GameButton> Play;
    scene::Ref<scene::Node> BestLabel;
    scene::Ref<GameScoreScript> BestNum;
  };
  // In the order of gamemode::kOtherModes.
  std::array<Entry, 2> Modes;
  // Holds the title and the modes, moved as one on a wide screen.
  scene::Ref<scene::Node> Content;
  scene::Ref<scene::Node> Title;
  scene::Ref<GameButton> Back;

  void start() override;
  void Adaptation() override;
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override;

  // A board of that mode.
  void PlayHandle(GameMode mode);
  void Backhandle();
  // The entry of a mode; null for the level game.
  const Entry* entry(GameMode mode) const;
};
