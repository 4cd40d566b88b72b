#pragma once

#include <string>

#include "board/GameMode.h"
#include "windows/WindowsBase.h"

class GameButton;
class GameScoreScript;

// The end of a timed or endless game: why it ended ("Time Up!" or no move left), the score and
// the mode's best, then "Play Again" (a new board of the same mode) or "Back" (the modes page).
// It reports CloseModeOverWin to the board with {"Type": "again" or "back"}.
class ModeOverWin : public WindowsBase {
 public:
  static constexpr const char* kAgain = "again";
  static constexpr const char* kBack = "back";

  std::string UFont_link;
  scene::Ref<scene::Node> Title;
  scene::Ref<scene::Node> ScoreLabel;
  scene::Ref<GameScoreScript> ScoreNum;
  scene::Ref<scene::Node> BestLabel;
  scene::Ref<GameScoreScript> BestNum;
  scene::Ref<GameButton> PlayAgain;
  scene::Ref<GameButton> BackButton;

  GameMode m_mode = GameMode::Timed;
  bool m_time_up = false;
  int m_score = 0;
  int m_best = 0;
  // A daily game: set before init; its first button shows the day's leaderboard ("Scores").
  bool m_daily = false;

  // timeUp: the clock ran out; otherwise no valid swap was left.
  void init(GameMode mode, bool timeUp, int score, int best);
  void WindowsIn() override;
  void WindowsOut(const std::string& Type) override;

  void AgainHandle();
  void BackHandle();
};
