#include "support/DailyGames.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/ChildProcess.h"

namespace testsupport {
namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

DailyGame playDaily(const std::filesystem::path& dir, const std::string& day, int seed, bool again,
                    bool eventLog) {
  const std::filesystem::path data = dir / ("data-" + day + "-" + std::to_string(seed));
  if (!again) std::filesystem::remove_all(data);
  const std::filesystem::path log = data.string() + ".events";
  std::vector<std::string> argv = {ORBELLE_GAME_BINARY,
                                   "--headless",
                                   "--autoplay",
                                   "daily",
                                   "--date",
                                   day,
                                   "--seed",
                                   std::to_string(seed),
                                   "--data-dir",
                                   data.string(),
                                   "--server-host",
                                   "http://127.0.0.1/",
                                   "--sync-port",
                                   "9",
                                   "--content-host",
                                   "http://127.0.0.1:9/"};
  if (eventLog) {
    argv.push_back("--event-log");
    argv.push_back(log.string());
  }
  const RunResult run = runToEnd(argv, data.string() + ".out");
  DailyGame g;
  g.exitCode = run.exitCode;
  g.output = run.output;
  g.recording = slurp(data / "daily" / (day + ".rec"));
  g.eventLog = slurp(log);
  return g;
}

std::string utcToday() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

}  // namespace testsupport
