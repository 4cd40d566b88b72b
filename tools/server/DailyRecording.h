#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orbserver {

// A recording of a daily game is untrusted text: at most this many bytes.
inline constexpr std::size_t kMaxDailyRecordingBytes = 256 * 1024;

// What the server reads of a daily game's recording before it replays it: the header's game
// version and day, and whether the recording ends as a finished game does. The replay itself
// (the game's own reader and rules) decides the rest.
struct DailyRecordingHeader {
  std::string version;      // "version" line: the game that played it
  std::string date;         // "daily" line: YYYY-MM-DD, the UTC day of the board
  long long endScore = -1;  // the score on the end line
};

// Nothing, with the reason in `why`, for text that is not a whole daily recording: too large,
// no "orbelle-recording 1" first line, no version or daily line, a bad date, bytes outside
// printable ASCII, or no end line with its score (a file cut short).
std::optional<DailyRecordingHeader> readDailyRecordingHeader(std::string_view text,
                                                             std::string& why);

// "YYYY-MM-DD" naming a real day of the Gregorian calendar.
bool isCalendarDate(std::string_view text);

}  // namespace orbserver
