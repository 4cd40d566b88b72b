// Daily games' recordings come from anyone who can reach the server: the server's own header
// check, and the game's reader that the replay runs them through.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "DailyRecording.h"
#include "FuzzSupport.h"
#include "app/Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silenceLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  (void)orbserver::readDailyRecordingHeader(text, why);
  (void)orbserver::isCalendarDate(text);
  const std::optional<Recording> r = Recording::parse(text, &why);
  if (r) {
    // What the game reads back must write out and read again the same.
    std::string again = r->headerText();
    for (const Recording::Event& e : r->events) again += Recording::eventLine(e) + "\n";
    const std::optional<Recording> back = Recording::parse(again, &why);
    if (!back || back->events.size() != r->events.size() || back->daily != r->daily ||
        back->start != r->start)
      __builtin_trap();
  }
  return 0;
}
