// The board page's tick, the level's end, pause and the windows over the board.
#include <algorithm>

#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/Sprite.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "windows/ComlpetedWin.h"
#include "windows/ModeOverWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/newRecordWin.h"

void MainPage::Update() {
  tickClock();
  if (board.m_paused) return;
  updateCells();
  board.checkTime();
  if (board.atRest()) checkState();
}

double MainPage::nextBusy() const {
  if (board.m_paused) return kNever;
  const double now = world().time();
  if (!board.atRest()) return now;
  for (int r = 0; r < board.m_rows_number; ++r)
    for (int c = 0; c < board.m_cols_number; ++c) {
      const Cell* g = Board::Get2AryCell(board.m_cells, r, c).get();
      if (g && !g->still()) return now;
    }
  if (!board.m_level_finished) {
    const bool ends = isModeGame()
                          ? timeUp() || board.m_possible_moves.empty()
                          : board.m_curr_backs_detonations >= board.m_backs_detonations_num ||
                                board.m_possible_moves.empty();
    if (ends) return now;
  }
  // The board's clock reads whole milliseconds rounded up: a millisecond comes due in the frames
  // after the one before it.
  const auto dueAt = [](double ms) { return (ms - 1) / 1000.0; };
  // A running clock: its bar and seconds a tenth of a second apart, and its end on time.
  const double clockDue = mode == GameMode::Timed && clock.started() && !clock.up() &&
                                  !board.m_level_finished && !clockStopped()
                              ? std::min(now + 0.1, dueAt(static_cast<double>(clock.endsAtMs())))
                              : kNever;
  if (board.m_first_hint_cell || board.m_second_hint_cell) return clockDue;
  return std::min(clockDue, dueAt(static_cast<double>(board.m_last_move_time) +
                                  static_cast<double>(board.m_hint_interval)));
}

void MainPage::updateCells() {
  // Gems report back from inside enterFrame and may change the grid; each square is read when
  // the walk reaches it.
  for (int r = 0; r < board.m_rows_number; ++r) {
    for (int c = 0; c < board.m_cols_number; ++c) {
      // Tested at every square, because a report from the previous gem may have begun the page's
      // removal.
      if (destroying()) return;
      // The Ref is a local copy, so enterFrame may empty or refill this square without changing
      // which gem the walk is on.
      const scene::Ref<Cell> cell = Board::Get2AryCell(board.m_cells, r, c);
      if (Cell* g = cell.get(); g && !g->destroying()) g->enterFrame();
    }
  }
}

void MainPage::checkState() {
  if (board.m_level_finished) return;
  if (isModeGame()) {
    checkModeState();
    return;
  }
  if (board.m_curr_backs_detonations >= board.m_backs_detonations_num) {
    pause();
    board.m_level_finished = true;
    dropKept("level " + std::to_string(board.m_level_number) + " completed");
    if (!testPlay()) GameData::SaveLeveStarAndScore(board.m_level_number, 0, board.m_level_score);
    onLevelCompleted();
  } else if (board.m_possible_moves.empty()) {
    pause();
    board.m_level_finished = true;
    dropKept("level " + std::to_string(board.m_level_number) + " lost");
    onLevelFailed();
  }
}

template <class W>
W* MainPage::openWindow(const std::string& link, const char* what) {
  scene::Node* n = link.empty() ? nullptr : world().instantiate(link, &node());
  W* win = n ? n->getComponent<W>() : nullptr;
  if (!win) {
    scene::Log::error("MainPage===no ", what, " window from===", link);
    if (n) n->destroy();
    return nullptr;
  }
  // Set before the window is returned, so the caller's init already finds the page.
  win->Game = this;
  return win;
}

// The mode games' end window is opened in MainPageModes.cpp.
template ModeOverWin* MainPage::openWindow<ModeOverWin>(const std::string&, const char*);

// The level-complete and game-over windows: one at a time, each with its sound.
template <class W>
void MainPage::openEndWindow(scene::Ref<W>& slot, const std::string& link, int clip,
                             const char* what) {
  if (slot) return;
  // The sound comes before the window is made, so it is played even when the window cannot be
  // opened.
  playSound(clip);
  if (W* win = openWindow<W>(link, what)) {
    slot = win;
    win->init(board.m_level_number);
  }
}

// Both end windows lead back to the level map.
template <class W>
void MainPage::closeEndWindow(scene::Ref<W>& slot) {
  W* win = slot.get();
  // A second close report finds the slot empty and does not ask for the level map again.
  if (!win) return;
  win->Dispose();
  slot.reset();
  backToLevels();
}

void MainPage::onLevelCompleted() {
  openEndWindow(ComlpetedWinObj, ComlpetedWin_link, GameConfig::CompletedClip, "level-complete");
}

void MainPage::CloseCompletedHandle() {
  closeEndWindow(ComlpetedWinObj);
}

void MainPage::onLevelFailed() {
  openEndWindow(OverWinObj, OverWin_link, GameConfig::FailClip, "game-over");
}

void MainPage::CloseOverWin() {
  closeEndWindow(OverWinObj);
}

void MainPage::handleHint() {
  // Nothing to hint before the board is built.
  if (!GameField || timeUp()) return;
  board.handleHint();
}

void MainPage::handlePaused() {
  // The board must be at rest, so the button does nothing in the middle of a move. After the
  // level's end the page belongs to the end windows.
  if (!GameField || board.m_paused || board.m_level_finished || PausedWinObj || !board.atRest())
    return;
  playSound(GameConfig::ButtonClip);
  pause();
  if (PausedWin* win = openWindow<PausedWin>(PausedWin_link, "pause")) {
    PausedWinObj = win;
    win->init();
  }
}

void MainPage::HandleResume(const std::string& Type) {
  if (PausedWin* win = PausedWinObj.get()) win->Dispose();
  PausedWinObj.reset();
  if (Type == "resume") {
    unpause();
  } else {
    dropKept(keptName() + " left");
    leaveBoard();
  }
}

void MainPage::pause() {
  if (board.m_level_finished) return;
  // The press, the selection and the hint are dropped first, so none of them carries over to the
  // resumed board.
  board.m_mouse_clicked = false;
  board.resetSelection();
  board.resetHint();
  board.m_paused = true;
  if (Sprite* field = GameField.get()) field->setAlpha(0.3f);
  for (int r = 0; r < board.m_rows_number; ++r)
    for (int c = 0; c < board.m_cols_number; ++c)
      if (Cell* g = Board::Get2AryCell(board.m_cells, r, c).get()) g->pause();
}

void MainPage::unpause() {
  if (board.m_level_finished) return;
  board.m_paused = false;
  // The clock stood still until now.
  if (mode == GameMode::Timed) clock.advance(board.nowMs(), true);
  if (Sprite* field = GameField.get()) field->setAlpha(1);
  board.m_last_time = board.m_last_move_time = board.nowMs();
  for (int r = 0; r < board.m_rows_number; ++r)
    for (int c = 0; c < board.m_cols_number; ++c)
      if (Cell* g = Board::Get2AryCell(board.m_cells, r, c).get()) g->unpause();
}

void MainPage::showNewRecord() {
  if (board.newRecord) return;
  // Set before the window opens and left set by closeNewRecord, so later calls do nothing, even if
  // the window could not be made.
  board.newRecord = true;
  if (newRecordWin* win = openWindow<newRecordWin>(newRecord_link, "new-record")) {
    newRecordObj = win;
    win->init();
  }
}

void MainPage::closeNewRecord() {
  if (mode == GameMode::Timed && newRecordObj) clock.advance(board.nowMs(), true);
  if (newRecordWin* win = newRecordObj.get()) win->Dispose();
  newRecordObj.reset();
}
