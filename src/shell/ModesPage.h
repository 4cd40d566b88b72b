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
  // Today's daily game (or, once played, its leaderboard) and a line on it under the button.
  scene::Ref<GameButton> Daily;
  scene::Ref<scene::Node> DailyLabel;

  void start() override;
  void Adaptation() override;
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override;

  // A board of that mode.
  void PlayHandle(GameMode mode);
  void Backhandle();
  void DailyHandle();
  // The entry of a mode; null for the level game.
  const Entry* entry(GameMode mode) const;
};
