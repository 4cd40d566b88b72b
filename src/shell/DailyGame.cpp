#include "shell/DailyGame.h"

#include <algorithm>

#include "board/GameMode.h"
#include "data/DailyChallenge.h"
#include "scene/core/Params.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"

namespace dailygame {
namespace {

Hooks& hooks() {
  static Hooks h;
  return h;
}

}  // namespace

void setHooks(Hooks h) {
  hooks() = std::move(h);
}

void resetForTests() {
  hooks() = {};
}

void request(GameControl& control) {
  const std::string day = daily::text(daily::today());
  daily::Record r = daily::of(day);
  if (r.state != daily::State::None) {
    scene::Log::info("daily: the game of ", day, " is played already");
    showBoard(day);
    return;
  }
  r.state = daily::State::Playing;
  r.score = 0;
  r.reason.clear();
  daily::save(r);
  if (hooks().start) {
    hooks().start(day);
    return;
  }
  start(control, day);
}

void start(GameControl& control, const std::string& day) {
  const std::optional<daily::Day> d = daily::parse(day);
  if (!d) {
    scene::Log::error("daily: no such day ", day);
    return;
  }
  control.GoToPage(
      GameControl::MAIN_INDEX,
      scene::makeParams({{std::string(gamemode::kModeKey), gamemode::index(GameMode::Timed)},
                         {std::string(gamemode::kSeedKey), daily::boardSeed(*d)},
                         {std::string(kDayKey), day}}));
}

int finished(const std::string& day, int score) {
  daily::Record r = daily::of(day);
  // Only the day's one game counts; a replayed or second board changes nothing.
  if (r.state == daily::State::Playing || r.state == daily::State::None) {
    r.state = daily::State::Finished;
    r.score = score;
    r.best = std::max(r.best, score);
    daily::save(r);
  }
  return std::max(r.best, score);
}

void leave(GameControl& control, const std::string& day, bool board) {
  control.BackToPage(GameControl::MODES_INDEX, nullptr);
  if (board) showBoard(day);
}

void showBoard(const std::string& day) {
  if (hooks().showBoard)
    hooks().showBoard(day);
  else
    scene::Log::info("daily: no leaderboard here for ", day);
}

}  // namespace dailygame
