#pragma once

#include <functional>
#include <string>
#include <string_view>

class GameControl;

// The game's side of the daily challenge: a timed game on the day's board (see
// data/DailyChallenge.h), one a day. The board page takes the day under "Daily" beside its
// "Mode" and "Seed"; the host starts the game (so that its recording begins with it), keeps its
// recording, uploads it and shows the day's leaderboard.
namespace dailygame {

inline constexpr std::string_view kDayKey = "Daily";

struct Hooks {
  // Start the daily game of `day` before the next frame (the host then calls start()).
  std::function<void(const std::string& day)> start;
  // Show the leaderboard of `day` over the game.
  std::function<void(const std::string& day)> showBoard;
};
// Installed by the host; without them the game starts the board itself and has no leaderboard.
void setHooks(Hooks hooks);
void resetForTests();

// The modes page's Daily button: today's game when this device has not played it, else the
// day's leaderboard. A game started counts as played, finished or not.
void request(GameControl& control);
// The board of `day`: a timed game seeded from the day.
void start(GameControl& control, const std::string& day);
// The board's end: the day's result kept (and the device's best daily score). Returns that best.
int finished(const std::string& day, int score);
// The end window's buttons: back to the modes page, with the day's leaderboard over it or not.
void leave(GameControl& control, const std::string& day, bool showBoard);
// The leaderboard of `day`, when the host has one.
void showBoard(const std::string& day);

}  // namespace dailygame
