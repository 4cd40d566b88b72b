#include "shell/ModesPage.h"

#include <string>

#include "data/DailyChallenge.h"
#include "data/GameData.h"
#include "display/GameButton.h"
#include "display/ScreenAdaptation.h"
#include "scene/core/Node.h"
#include "scene/system/Log.h"
#include "shell/DailyGame.h"
#include "shell/GameControl.h"
#include "text/GameScoreScript.h"

void ModesPage::start() {
  ShowBar();
  Adaptation();
  AddLabel(Title.get(), "Modes");
  for (const Entry& e : Modes) {
    AddLabel(e.Play, std::string(gamemode::title(e.mode)));
    AddLabel(e.BestLabel.get(), "Best");
  }
  AddLabel(Back, "Back");
  AddLabel(Daily, "Daily");
  const daily::Record today = daily::of(daily::text(daily::today()));
  AddLabel(DailyLabel.get(), today.state == daily::State::None
                                 ? std::string("New today")
                                 : "Today " + std::to_string(today.score));
}

void ModesPage::Adaptation() {
  ShellPage::Adaptation();
  MoveUp(Content, ScreenAdaptation::clip_height);
  MoveUp(Back, 1.5f * ScreenAdaptation::clip_height);
}

void ModesPage::OnInit(GameControl& game, int index, const scene::ParamsPtr&) {
  if (init) return;
  init = true;
  PageName = "ModesPage";
  PageInterface::OnInit(game, index);
  for (const Entry& e : Modes) {
    if (GameScoreScript* num = e.BestNum.get()) {
      num->init();
      num->setNumber(GameData::getHighScore(gamemode::index(e.mode)));
    } else {
      scene::Log::warn(PageName, "==no best-score display for ", gamemode::name(e.mode));
    }
    const GameMode mode = e.mode;
    Connect(e.Play, [this, mode] { PlayHandle(mode); });
  }
  Connect(Back, [this] { Backhandle(); });
  Connect(Daily, [this] { DailyHandle(); });
  ConnectBar();
}

void ModesPage::PlayHandle(GameMode mode) {
  PlayButtonSound();
  if (!Control) return;
  Control->GoToPage(GameControl::MAIN_INDEX,
                    scene::makeParams({{std::string(gamemode::kModeKey), gamemode::index(mode)}}));
}

void ModesPage::Backhandle() {
  PlayButtonSound();
  if (Control) Control->BackToPage(GameControl::MENU_INDEX, nullptr);
}

void ModesPage::DailyHandle() {
  PlayButtonSound();
  if (Control) dailygame::request(*Control);
}

const ModesPage::Entry* ModesPage::entry(GameMode mode) const {
  for (const Entry& e : Modes)
    if (e.mode == mode) return &e;
  return nullptr;
}
