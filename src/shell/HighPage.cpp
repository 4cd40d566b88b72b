#include "shell/HighPage.h"

#include "data/GameData.h"
#include "display/GameButton.h"
#include "display/ScreenAdaptation.h"
#include "scene/core/Node.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "text/GameScoreScript.h"

void HighPage::start() {
  ShowBar();
  Adaptation();
  AddLabel(Back, "Back");
  AddLabel(RankButom, "Ranking");
  AddLabel(StartButtom, "Play Game");
  if (LevelsLabel) AddLabel(LevelsLabel.get(), "Levels");
  for (const ModeBest& m : ModeBests) AddLabel(m.Label.get(), std::string(gamemode::title(m.mode)));
}

void HighPage::Adaptation() {
  ShellPage::Adaptation();
  const float clip = ScreenAdaptation::clip_height;
  MoveUp(Back, 1.5f * clip);
  MoveUp(RankButom, 1.5f * clip);
  MoveUp(StartButtom, 1.5f * clip);
  MoveUp(WinKuang, clip);
}

void HighPage::OnInit(GameControl& game, int index, const scene::ParamsPtr&) {
  if (init) return;
  init = true;
  PageInterface::OnInit(game, index);
  if (GameScoreScript* num = HighNum.get()) {
    num->init();
    num->setNumber(GameData::getHighScore(GameData::levelMode_Index));
  } else {
    scene::Log::warn(PageName, "==no high score display");
  }
  for (const ModeBest& m : ModeBests) {
    if (GameScoreScript* num = m.Best.get()) {
      num->init();
      num->setNumber(GameData::getHighScore(gamemode::index(m.mode)));
    }
  }
  Connect(Back, [this] { Backhandle(); });
  Connect(RankButom, [this] { RankHandle(); });
  Connect(StartButtom, [this] { PlayHandle(); });
  ConnectBar();
  PickPrompt();
  ShowFlowAds(70, 60);
}

void HighPage::Backhandle() {
  PlayButtonSound();
  if (Control) Control->BackToPage(GameControl::MENU_INDEX, nullptr);
}

void HighPage::PlayHandle() {
  PlayButtonSound();
  if (Control) Control->GoToPage(GameControl::LEVEL_INDEX, nullptr);
}
