#include "windows/ComlpetedWin.h"

#include "data/GameData.h"
#include "display/GameButton.h"
#include "display/HandlerNames.h"
#include "scene/core/Node.h"
#include "scene/system/Log.h"
#include "text/GameScoreScript.h"

void ComlpetedWin::init(int level) {
  m_level = level;
  if (GameScoreScript* num = HScoreNum.get()) {
    num->init();
    num->setNumber(GameData::getHighScore(GameData::levelMode_Index));
  } else {
    scene::Log::warn("ComlpetedWin==no high-score display===");
  }
  AddLabel(UFont_link, Title.get(), "HighScore", "win", 3);
  AddLabel(UFont_link, NextLevel ? &NextLevel->node() : nullptr, "Next level", "win", 3);
  AddLabel(UFont_link, Rank ? &Rank->node() : nullptr, "Ranking", "win", 3);
  // Must come last: with an IOType that has no animation the base calls WindowsIn before init
  // returns, and WindowsIn reads m_level.
  WindowsBase::init();
}

void ComlpetedWin::WindowsIn() {
  // As after a failed level, but six chances in ten.
  if (m_level >= 6 && DrawTenth() <= 5) {
    PickPrompt();
    GameData::ShowInterstitial();
  }
  ShowFlowAds(240, 60);
  Connect(NextLevel, [this] { NextHandle(); });
  Connect(Rank, [this] { RankHandle(); });
}

void ComlpetedWin::NextHandle() {
  PlayButtonSound();
  Hide("next");
}

void ComlpetedWin::RankHandle() {
  PlayButtonSound();
  GameData::ShowLeaderBoard();
}

void ComlpetedWin::MoreHandle() {
  PlayButtonSound();
  GameData::ShowMoreGame();
}

void ComlpetedWin::WindowsOut(const std::string& /*Type*/) {
  CallGame(pagecall::CloseCompletedHandle);
}

void ComlpetedWin::Dispose() {
  HideFlowAds();
  WindowsBase::Dispose();
}
