#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The daily challenge: one timed game a day on a board every player shares. The board's random
// source is seeded from the UTC date alone, so the same day gives everyone the same start and
// the same new gems for the same swaps; the next day gives another board.
namespace daily {

struct Day {
  int year = 2000;
  int month = 1;
  int day = 1;
  bool operator==(const Day&) const = default;
};

// "YYYY-MM-DD".
std::string text(const Day& d);
// Nothing for text that is not a day of the calendar.
std::optional<Day> parse(std::string_view text);
// The day after.
Day next(const Day& d);
// Today in UTC, from the device's clock (injectable: scene::setUtcDateTimeProvider).
Day today();

// The board's seed for a day: what the board page's "Seed" takes.
int boardSeed(const Day& d);
// The engine's random source is seeded with this as the daily game starts, so the effects drawn
// from it follow the day too.
uint64_t worldSeed(const Day& d);

// What this device keeps of its daily game, in the preference store: the day played, its
// score, and what became of its upload.
enum class State {
  None = 0,      // no daily game on the kept day
  Playing = 1,   // started, not finished (a game left halfway counts as played)
  Finished = 2,  // finished; its result not yet taken by the server
  Waiting = 3,   // taken by the server, its replay not yet done
  Accepted = 4,  // on the day's leaderboard
  Refused = 5,   // refused by the server, with its reason
};

struct Record {
  std::string day;  // "YYYY-MM-DD"; empty: never played
  State state = State::None;
  int score = 0;
  std::string reason;  // a refusal's
  int best = 0;        // the best daily score this device has made, any day
};

// Keys: "DailyDay", "DailyState", "DailyScore", "DailyReason", "DailyBest".
Record load();
void save(const Record& r);
// The record of `day`: the kept one when it is of that day, else an empty one (best kept).
Record of(const std::string& day);

}  // namespace daily
