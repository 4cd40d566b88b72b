#include "windows/OverWin.h"

#include "data/GameData.h"
#include "display/GameButton.h"
#include "display/HandlerNames.h"
#include "scene/core/Node.h"

void OverWin::init(int level) {
  m_level = level;
  AddLabel(UFont_link, NoMoreTitle.get(), "No More Move!!", "win", 3);
  AddLabel(UFont_link, PlayAgain ? &PlayAgain->node() : nullptr, "Play Again", "win", 3);
  AddLabel(UFont_link, Rank ? &Rank->node() : nullptr, "Ranking", "win", 3);
  WindowsBase::init();
}

void OverWin::WindowsIn() {
  // Early levels stay free of prompts and adverts; later ones get them half the time.
  if (m_level >= 6 && DrawTenth() <= 4) {
    PickPrompt();
    GameData::ShowInterstitial();
  }
  ShowFlowAds(240, 60);
  Connect(PlayAgain, [this] { AgainHandle(); });
  Connect(Rank, [this] { RankHandle(); });
}

void OverWin::AgainHandle() {
  PlayButtonSound();
  Hide("Again");
}

void OverWin::RankHandle() {
  PlayButtonSound();
  GameData::ShowLeaderBoard();
}

void OverWin::MoreHandle() {
  PlayButtonSound();
  GameData::ShowMoreGame();
}

void OverWin::WindowsOut(const std::string& /*Type*/) {
  CallGame(pagecall::CloseOverWin);
}

void OverWin::Dispose() {
  // Goes before the base Dispose, which drops the Game reference needed to find the icon.
  HideFlowAds();
  WindowsBase::Dispose();
}
