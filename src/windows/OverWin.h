#pragma once

#include <string>

#include "windows/WindowsBase.h"

class GameButton;

// The level-failed window: "Play Again" leaves the level, "Ranking" opens the leaderboard.
class OverWin : public WindowsBase {
 public:
  std::string UFont_link;
  scene::Ref<scene::Node> NoMoreTitle;
  scene::Ref<GameButton> PlayAgain;
  scene::Ref<GameButton> Rank;
  int m_level = 0;

  void init(int level);
  void WindowsIn() override;
  void WindowsOut(const std::string& Type) override;
  void Dispose() override;

  void AgainHandle();
  void RankHandle();
  void MoreHandle();
};
