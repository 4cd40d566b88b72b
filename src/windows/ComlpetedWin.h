#pragma once

#include <string>

#include "windows/WindowsBase.h"

class GameButton;
class GameScoreScript;

// The level-complete window: shows the overall high score; "Next level" leaves the level.
class ComlpetedWin : public WindowsBase {
 public:
  std::string UFont_link;
  scene::Ref<scene::Node> Title;
  scene::Ref<GameScoreScript> HScoreNum;
  scene::Ref<GameButton> NextLevel;
  scene::Ref<GameButton> Rank;
  int m_level = 0;

  void init(int level);
  void WindowsIn() override;
  void WindowsOut(const std::string& Type) override;
  void Dispose() override;

  void NextHandle();
  void RankHandle();
  void MoreHandle();
};
