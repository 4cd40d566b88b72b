#include "app/EventLog.h"

#include <cmath>
#include <utility>

#include "board/CellRules.h"
#include "board/MainPage.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "windows/ComlpetedWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/newRecordWin.h"

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

std::string square(const FieldIndex& F) {
  return std::to_string(F.I) + "," + std::to_string(F.J);
}

}  // namespace

EventLog::EventLog(const scene::World& world, Sink sink)
    : world_(world), sink_(std::move(sink)), digest_(kFnvOffset) {}

void EventLog::write(const std::string& what) {
  const uint64_t frame = clockFrame_ > 0
                             ? static_cast<uint64_t>(std::llround(world_.time() / clockFrame_))
                             : world_.frameCount() - origin_;
  const std::string line = "frame " + std::to_string(frame) + " " + what;
  for (const char ch : line) digest_ = (digest_ ^ static_cast<unsigned char>(ch)) * kFnvPrime;
  digest_ = (digest_ ^ static_cast<unsigned char>('\n')) * kFnvPrime;
  ++lines_;
  if (sink_) sink_(line);
}

std::string EventLog::boardPicture(const MainPage& page) {
  const MainPage::Board& b = page.board;
  std::string out;
  for (int r = 0; r < b.m_rows_number; ++r) {
    for (int c = 0; c < b.m_cols_number; ++c) {
      const FieldIndex F(r, c);
      const Cell* g = b.cellAt(F).get();
      // The hole test comes first, so a hole shows as '#' whatever cellAt gives for it.
      out += b.isEmptyBack(F) ? '#' : g ? CellRules::symbol(g->getType()) : '.';
    }
  }
  return out;
}

void EventLog::afterFrame() {
  GameControl* c = GameControl::find(world_);
  scene::Node* cur = c ? c->CurGameView.get() : nullptr;
  if (!cur) return;
  PageInterface* page = cur->getComponent<PageInterface>();
  MainPage* board = cur->getComponent<MainPage>();
  // As early as the board exists, so that nothing it does goes unheard.
  if (board && !board_.sameAs(board)) {
    board_ = board;
    // A weak handle needs a shared_ptr owner; without one it would be empty and the board would
    // have no observer.
    board->board.observer = weak_from_this();
    // The remembered state belonged to the former board. Reset, a new board already at rest or
    // with a window open is still reported.
    atRest_ = false;
    windows_ = {};
  }
  // Waits until the page is initialised and the previous one has gone, then writes one line, as
  // page_ remembers it. The board was hooked up above without this wait.
  if (page && page->init && !c->PreGameView && !page_.sameAs(cur)) {
    page_ = cur;
    write("page " + page->PageName +
          (board ? " level " + std::to_string(board->level()) : std::string()));
  }
  if (MainPage* b = board_.get()) watchBoard(*b);
}

void EventLog::watchBoard(MainPage& page) {
  const bool rest = page.GameField && page.board.atRest();
  // Writes on the change from moving to resting, so a board that rests for 100 frames gives one
  // line.
  if (rest && !atRest_) write("rest " + boardPicture(page));
  atRest_ = rest;
  // The order must match kNames and windows_, which share the index k.
  const std::array<bool, 4> open = {
      static_cast<bool>(page.ComlpetedWinObj), static_cast<bool>(page.OverWinObj),
      static_cast<bool>(page.PausedWinObj), static_cast<bool>(page.newRecordObj)};
  static constexpr std::array<const char*, 4> kNames = {"completed", "over", "paused", "record"};
  for (size_t k = 0; k < open.size(); ++k) {
    if (open[k] == windows_[k]) continue;
    write(std::string("window ") + kNames[k] + (open[k] ? "" : " closed"));
    windows_[k] = open[k];
  }
}

void EventLog::startAt(uint64_t frame) {
  origin_ = frame;
  GameControl* c = GameControl::find(world_);
  if (scene::Node* cur = c ? c->CurGameView.get() : nullptr) page_ = cur;
}

void EventLog::quit() {
  write("quit");
}

void EventLog::swapTried(const FieldIndex& from, const FieldIndex& to, bool valid) {
  write("swap " + square(from) + "-" + square(to) + (valid ? " valid" : " invalid"));
}

void EventLog::waveStarted(int squares) {
  write("wave " + std::to_string(squares));
}

void EventLog::scoreChanged(int score) {
  write("score " + std::to_string(score));
}
