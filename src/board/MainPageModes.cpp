// What the timed and endless games add to the board page: an open board built without a level
// file, the mode's name over it, the timed game's clock, and the end of a game with the mode's
// best score. The swaps, waves and falls are the level game's own.
#include <cstdint>
#include <memory>
#include <string>

#include "board/ClockBar.h"
#include "board/GameConfig.h"
#include "board/MainPage.h"
#include "board/ProgressBar.h"
#include "data/GameData.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/DailyGame.h"
#include "shell/GameControl.h"
#include "text/UFont.h"
#include "windows/ModeOverWin.h"
#include "windows/PausedWin.h"
#include "windows/newRecordWin.h"

void MainPage::initModeGame(const scene::ParamsPtr& table) {
  setLevel(0);
  if (table && table->has(gamemode::kSeedKey)) {
    const auto seed = static_cast<std::uint32_t>(table->getInt(gamemode::kSeedKey, 0));
    ownRandom_ = std::make_unique<scene::Random>(seed);
  }
  dailyDay = table ? table->getString(dailygame::kDayKey, "") : std::string();
  // A daily game shows no record on the way: its replay, from no saved data, must meet the same
  // game whatever this device's bests are.
  board.levelHigh = dailyDay.empty() ? GameData::getHighScore(modeIndex()) : 0;
  scene::Log::info("MainPage===", gamemode::name(mode), " game, best ", board.levelHigh,
                   ownRandom_ ? " (seeded)" : "");
  levelDigest_ = KeptGame::openBoardDigest(modeIndex());
  if (!ownRandom_) takeKept(table);
  initGame(gamemode::openLayout(GameConfig::FIELD_ROWS * GameConfig::FIELD_COLUMNS));
  if (!GameField) return;
  // After the field, which shows the level's header as it is made.
  showModeHeader();
  if (mode == GameMode::Timed) {
    if (resumed_)
      clock.resume(board.nowMs(), keptClockMs_);
    else
      clock.start(board.nowMs());
    if (ClockBar* bar = m_Clock.get()) bar->init(clock);
  }
}

void MainPage::showModeHeader() {
  for (const scene::Ref<scene::Node>& n : LevelHeader)
    if (scene::Node* node = n.get()) node->setActive(false);
  if (ProgressBar* bar = m_Progress.get()) bar->node().setActive(false);
  if (ClockBar* bar = m_Clock.get()) bar->node().setActive(mode == GameMode::Timed);
  scene::Node* on = ModeCaption.get();
  scene::Node* n = on && !UFont_link.empty() ? world().instantiate(UFont_link, on) : nullptr;
  UFont* font = n ? n->getComponent<UFont>() : nullptr;
  if (!font) {
    scene::Log::warn("MainPage===no caption for the mode's name");
    if (n) n->destroy();
    return;
  }
  on->setActive(true);
  font->init(0, dailyDay.empty() ? std::string(gamemode::title(mode)) : "Daily", "GroundLayer", 3);
}

bool MainPage::clockStopped() const {
  return board.m_paused || PausedWinObj || newRecordObj || ModeOverWinObj;
}

void MainPage::tickClock() {
  if (mode != GameMode::Timed || !clock.started() || board.m_level_finished) return;
  if (clock.advance(board.nowMs(), clockStopped()))
    scene::Log::info("MainPage===time up, score ", board.m_level_score);
  if (ClockBar* bar = m_Clock.get()) bar->show(clock);
}

void MainPage::gemsRemoved(int gems) {
  if (mode != GameMode::Timed) return;
  clock.gain(gems);
  if (ClockBar* bar = m_Clock.get()) bar->show(clock);
}

void MainPage::checkModeState() {
  if (board.m_level_finished) return;
  const bool up = timeUp();
  if (!up && !board.m_possible_moves.empty()) return;
  onModeGameOver(up);
}

void MainPage::onModeGameOver(bool timeUpNow) {
  pause();
  board.m_level_finished = true;
  dropKept(std::string(gamemode::name(mode)) + " game ended");
  const int score = board.m_level_score;
  int best = 0;
  if (dailyDay.empty()) {
    GameData::SaveModeScore(modeIndex(), score);
    GameData::SaveModeScoresToServer();
    best = GameData::getHighScore(modeIndex());
  } else {
    best = dailygame::finished(dailyDay, score);
  }
  if (ModeOverWinObj) return;
  playSound(timeUpNow ? GameConfig::CompletedClip : GameConfig::FailClip);
  if (ModeOverWin* win = openWindow<ModeOverWin>(ModeOverWin_link, "mode end")) {
    ModeOverWinObj = win;
    win->m_daily = !dailyDay.empty();
    win->init(mode, timeUpNow, score, best);
  }
}

void MainPage::CloseModeOverWin(const std::string& Type) {
  ModeOverWin* win = ModeOverWinObj.get();
  if (!win) return;
  win->Dispose();
  ModeOverWinObj.reset();
  GameControl* control = Control.get();
  if (!dailyDay.empty() && control) {
    // One daily game a day: its first button is the day's leaderboard.
    dailygame::leave(*control, dailyDay, Type == ModeOverWin::kAgain);
    return;
  }
  if (Type == ModeOverWin::kAgain && control) {
    control->GoToPage(GameControl::MAIN_INDEX,
                      scene::makeParams({{std::string(gamemode::kModeKey), modeIndex()}}));
    return;
  }
  leaveBoard();
}

void MainPage::CloseModeOverWinHandle(const scene::ParamsPtr& params) {
  CloseModeOverWin(params ? params->getString("Type", "") : std::string());
}
