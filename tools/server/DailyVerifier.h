#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbserver {

// How the server replays a daily game: the installed game itself, `orbelle --replay FILE`, as a
// child process with fixed arguments (no shell), its own process group, a small environment,
// closed descriptors and these limits. The recording goes to a private file of its own.
struct VerifierSetup {
  std::filesystem::path binary;   // the game
  std::filesystem::path workDir;  // private folder (0700) for the recordings and the replays
  double cpuSeconds = 30;         // RLIMIT_CPU
  std::uint64_t memoryBytes = 2ull << 30;  // RLIMIT_AS; 0: none (a sanitizer build needs none)
  double wallSeconds = 60;                 // then SIGKILL to its process group
};

struct ReplayOutcome {
  enum class Kind {
    Replayed,        // the game played it through as recorded: `date` and `score` are its own
    WentAnotherWay,  // the replay left the recorded game (exit 4)
    Malformed,       // the game would not read it (exit 2)
    Failed,          // killed by a limit, crashed, or could not start
  };
  Kind kind = Kind::Failed;
  int score = -1;
  std::string date;
  std::string detail;  // for the log: the game's own last words, or what stopped it
};

// Replays one recording; never throws, never runs anything but `binary --replay FILE`.
ReplayOutcome replayRecording(const VerifierSetup& setup, std::string_view recording);

// `binary --version`, under the same limits: the version a recording must carry.
std::optional<std::string> verifierVersion(const VerifierSetup& setup, std::string& why);

}  // namespace orbserver
