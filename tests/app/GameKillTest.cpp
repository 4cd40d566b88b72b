// The built game killed at random moments while it plays on one data folder: each reopened store
// passes its check and holds every level the game said it completed, and the cache holds only
// whole downloads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "scene/formats/Json.h"
#include "scene/storage/Files.h"
#include "scene/storage/FolderLock.h"
#include "scene/storage/Prefs.h"
#include "server/ServerTestSupport.h"
#include "support/LevelStrings.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The sample content: levels 21-25 and their list, which the game downloads into its cache.
fs::path contentFolder() {
  return server_test::sampleContent() / "GameConfig" / "Vantacrest";
}

// One run of the game, its stdout on a pipe.
class Game {
 public:
  Game(const std::vector<std::string>& args, const std::string& errFile) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<char*> argv;
    std::string binary = ORBELLE_GAME_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Spawned rather than forked: the test runs the server's threads.
    if (::posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Game() {
    if (pid_ > 0) kill();
    if (out_ >= 0) ::close(out_);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool started() const { return pid_ > 0 && out_ >= 0; }

  // Reads for `ms` (until end of file when negative) or until `enough` holds; false at end of
  // file.
  template <class Enough>
  bool read(int ms, Enough enough) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!enough()) {
      int wait = -1;
      if (ms >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        wait = static_cast<int>(left.count());
      }
      pollfd p{out_, POLLIN, 0};
      const int ready = ::poll(&p, 1, wait);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return true;
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      text_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  bool readFor(int ms) {
    return read(ms, [] { return false; });
  }
  // Reads until `count` levels have been completed.
  bool readCompleted(std::size_t count) {
    // Far longer than any level takes: only a hung game waits it out.
    return read(120000, [&] { return completed().size() >= count; }) && completed().size() >= count;
  }
  // SIGKILL, then whatever the game had written before it died.
  int kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    readFor(-1);
    return status;
  }

  // Levels whose whole "completed" line came out, with their printed scores.
  std::map<int, int> completed() const {
    std::map<int, int> out;
    const std::regex re(R"(^level (\d+): completed, swaps \d+, score (\d+),)");
    std::size_t start = 0;
    for (std::size_t nl; (nl = text_.find('\n', start)) != std::string::npos; start = nl + 1) {
      const std::string line = text_.substr(start, nl - start);
      std::smatch m;
      if (std::regex_search(line, m, re)) out[std::stoi(m[1])] = std::stoi(m[2]);
    }
    return out;
  }
  const std::string& text() const { return text_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string text_;
};

// Empty when every file in the data folder and its cache is whole and expected; else what is not.
// What a kill leaves of a write cut short is expected: the temporary of an atomic write (the
// file it was to replace is untouched; a later start sweeps it once it is old) and SQLite's
// journal of a store killed while it was first made (the next open rolls it back).
std::string folderProblems(const fs::path& data) {
  std::string out;
  for (const fs::directory_entry& e : fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    const std::string store = scene::SqlitePreferences::kFileName;
    const bool known = name == "Resources" || name == "device-id" || name == "leaderboard.txt" ||
                       name == scene::FolderLock::kFileName || name == store ||
                       name == store + "-wal" || name == store + "-shm" ||
                       name == store + "-journal" || scene::isWriteTemporary(name);
    if (!known) out += " unexpected " + name + ";";
  }
  if (!fs::exists(data / "Resources")) return out;
  for (const fs::directory_entry& e : fs::directory_iterator(data / "Resources")) {
    const std::string name = e.path().filename().string();
    if (scene::isWriteTemporary(name)) continue;
    const fs::path source = contentFolder() / name;
    if (!fs::is_regular_file(source)) {
      out += " unexpected Resources/" + name + ";";
      continue;
    }
    // A cached text is the download with a final newline.
    if (server_test::readFile(e.path()) != server_test::readFile(source) + "\n") {
      out += " Resources/" + name + " is not the whole download (" +
             std::to_string(fs::file_size(e.path())) + " bytes);";
    }
  }
  return out;
}

// Empty when the store opens as it is, passes its check and holds every acknowledged level.
std::string storeProblems(const fs::path& data, const std::map<int, int>& acknowledged) {
  scene::SqlitePreferences store((data / scene::SqlitePreferences::kFileName).string());
  if (!store.persistent() || !store.movedAsidePath().empty() || !store.problem().empty()) {
    return "the store failed its check: " + store.problem() + " " + store.movedAsidePath();
  }
  if (acknowledged.empty()) return {};
  const std::string scoreString = store.getString("levelScoreString");
  const std::vector<int> scores = testsupport::levelPieces(scoreString);
  const std::vector<int> stars = testsupport::levelPieces(store.getString("levelStarString"));
  const int unlocked = GameData::GetUnlockLevel(scoreString);
  std::string out;
  for (const auto& [level, printed] : acknowledged) {
    const std::size_t i = static_cast<std::size_t>(level - 1);
    if (i >= scores.size() || scores[i] <= 0) {
      out += " level " + std::to_string(level) + " (printed score " + std::to_string(printed) +
             ") has no score;";
    }
    if (i >= stars.size() || stars[i] < 0) out += " level " + std::to_string(level) + " no stars;";
    if (unlocked <= level) out += " level " + std::to_string(level) + " does not unlock the next;";
  }
  if (!out.empty()) out += " scores " + scoreString;
  return out;
}

TEST(GameKill, AKilledGameKeepsEveryLevelItSaidItCompletedAndAWholeCache) {
  int rounds = 10;
  if (const char* more = std::getenv("ORBELLE_KILL_GAME_ROUNDS"))
    rounds = std::max(1, std::atoi(more));
  const unsigned seed = static_cast<unsigned>(::getpid());
  std::mt19937 random(seed);
  server_test::ServerLogCapture serverLog;
  server_test::RunningServer server;
  ASSERT_TRUE(server.ok());
  server_test::TempDir work;
  const fs::path data = work.path() / "data";
  fs::create_directories(data);
  std::vector<std::string> contentFiles;
  // Level files only: without its level list a game asked for level 21 waits for it for good.
  for (const fs::directory_entry& e : fs::directory_iterator(contentFolder()))
    if (e.path().filename().string().starts_with("Level"))
      contentFiles.push_back(e.path().filename().string());
  ASSERT_FALSE(contentFiles.empty());

  const auto start = std::chrono::steady_clock::now();
  int acknowledged = 0;
  int broken = 0;
  int withScore = 0;
  std::string firstProblem;
  for (int round = 0; round < rounds; ++round) {
    // A cache file gone now and then, so the downloads are written again under the kills.
    if (random() % 2 == 0) {
      fs::remove(data / "Resources" / contentFiles[random() % contentFiles.size()]);
    }
    const int first = std::uniform_int_distribution<int>(1, 25)(random);
    const std::string err = (work.path() / ("round-" + std::to_string(round) + ".err")).string();
    // Sync is offline: a reply from the sync service may replace the progress on purpose.
    Game game({"--headless", "--autoplay", std::to_string(first) + "-25", "--repeat", "1000",
               "--seed", std::to_string(1000 + round), "--data-dir", data.string(), "--server-host",
               "http://127.0.0.1:9", "--content-host",
               "http://127.0.0.1:" + std::to_string(server.contentPort())},
              err);
    ASSERT_TRUE(game.started());
    const auto levels = std::uniform_int_distribution<std::size_t>(0, 1)(random);
    const bool running = game.readCompleted(levels) &&
                         game.readFor(std::uniform_int_distribution<int>(0, 200)(random));
    const int status = game.kill();
    ASSERT_TRUE(running && WIFSIGNALED(status))
        << "the game ended or hung before the kill, status " << status << "\n"
        << game.text() << scene::readText(err).value_or("");

    const std::map<int, int> done = game.completed();
    acknowledged += static_cast<int>(done.size());
    std::string problem = storeProblems(data, done) + folderProblems(data);
    if (!problem.empty()) {
      ++broken;
      if (firstProblem.empty()) firstProblem = "kill " + std::to_string(round + 1) + ":" + problem;
    }
    if (!done.empty()) ++withScore;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "[ kills    ] %d kills, %d levels acknowledged (%d kills after one), %d broken, %.1f s\n",
      rounds, acknowledged, withScore, broken, seconds);
  EXPECT_EQ(broken, 0) << firstProblem << " (seed " << seed << ")";
  EXPECT_GT(acknowledged, 0) << "no kill came after a completed level";
}

}  // namespace
