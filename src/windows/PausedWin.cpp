#include "windows/PausedWin.h"

#include "data/GameData.h"
#include "display/GameButton.h"
#include "display/HandlerNames.h"
#include "scene/core/Node.h"

void PausedWin::init() {
  AddLabel(UFont_link, Txt.get(), "View Our Teams other Games!", "win", 3);
  AddLabel(UFont_link, ResumeButton ? &ResumeButton->node() : nullptr, "resume", "win", 3);
  AddLabel(UFont_link, MenuButton ? &MenuButton->node() : nullptr, "Back", "win", 3);
  WindowsBase::init();
}

void PausedWin::WindowsIn() {
  PickPrompt();
  GameData::ShowInterstitial();
  ShowFlowAds(240, 60);
  Connect(ResumeButton, [this] { ResumeHandle(); });
  Connect(MenuButton, [this] { MenuHandle(); });
}

void PausedWin::ResumeHandle() {
  PlayButtonSound();
  Hide("resume");
}

void PausedWin::MenuHandle() {
  PlayButtonSound();
  Hide("Menu");
}

void PausedWin::MoreHandle() {
  PlayButtonSound();
  GameData::ShowMoreGame();
}

void PausedWin::WindowsOut(const std::string& Type) {
  CallGame(pagecall::HandleResume, scene::makeParams({{"Type", Type}}));
}

void PausedWin::Dispose() {
  HideFlowAds();
  WindowsBase::Dispose();
}
