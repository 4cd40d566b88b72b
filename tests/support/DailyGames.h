#pragma once

// Daily games played by the game itself (autoplay, offline), for the tests of the daily board:
// the recording it keeps and its event log.

#include <filesystem>
#include <string>

namespace testsupport {

struct DailyGame {
  int exitCode = -1;
  std::string output;     // what the game printed
  std::string recording;  // the kept recording of the day's game
  std::string eventLog;
};

// `orbelle --headless --autoplay daily --date DAY --seed SEED` in a data folder of its own under
// `dir` (made afresh unless `again`), with nothing answering on the sync and content hosts.
// With `eventLog`, the game also writes its event log (which must change nothing of the game).
DailyGame playDaily(const std::filesystem::path& dir, const std::string& day, int seed,
                    bool again = false, bool eventLog = true);

// Today's day in UTC, YYYY-MM-DD.
std::string utcToday();

}  // namespace testsupport
