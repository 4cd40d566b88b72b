#include "windows/ModeOverWin.h"

#include "display/GameButton.h"
#include "display/HandlerNames.h"
#include "scene/core/Node.h"
#include "scene/system/Log.h"
#include "text/GameScoreScript.h"

namespace {

void showNumber(const scene::Ref<GameScoreScript>& display, int value, const char* what) {
  GameScoreScript* num = display.get();
  if (!num) {
    scene::Log::warn("ModeOverWin==no ", what, " display");
    return;
  }
  num->init();
  num->setNumber(value);
}

}  // namespace

void ModeOverWin::init(GameMode mode, bool timeUp, int score, int best) {
  m_mode = mode;
  m_time_up = timeUp;
  m_score = score;
  m_best = best;
  showNumber(ScoreNum, score, "score");
  showNumber(BestNum, best, "best");
  AddLabel(UFont_link, Title.get(), timeUp ? "Time Up!" : "No More Move!!", "win", 3);
  AddLabel(UFont_link, ScoreLabel.get(), "Score", "win", 3);
  AddLabel(UFont_link, BestLabel.get(), "Best", "win", 3);
  AddLabel(UFont_link, PlayAgain ? &PlayAgain->node() : nullptr, m_daily ? "Scores" : "Play Again",
           "win", 3);
  AddLabel(UFont_link, BackButton ? &BackButton->node() : nullptr, "Back", "win", 3);
  WindowsBase::init();
}

void ModeOverWin::WindowsIn() {
  Connect(PlayAgain, [this] { AgainHandle(); });
  Connect(BackButton, [this] { BackHandle(); });
}

void ModeOverWin::AgainHandle() {
  PlayButtonSound();
  Hide(kAgain);
}

void ModeOverWin::BackHandle() {
  PlayButtonSound();
  Hide(kBack);
}

void ModeOverWin::WindowsOut(const std::string& Type) {
  CallGame(pagecall::CloseModeOverWin, scene::makeParams({{"Type", Type}}));
}
