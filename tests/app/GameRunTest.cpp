// The built game run whole, headless and offline: autoplay, event logs, recordings and replays,
// and a short soak.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/KeptGame.h"
#include "scene/storage/Files.h"
#include "scene/storage/Prefs.h"

namespace fs = std::filesystem;

namespace {

// Each test starts the game's binary as a child process through the shell and judges it from
// outside: by exit code, captured output and the files it leaves. The fixture gives every test its
// own temporary folder, and a tag names the files of one run in it, so the logs of several runs
// can be compared as text. Replays need a finished recording, so a test records or writes one
// first. These arguments point both hosts at the local machine for the autoplay runs.
const std::vector<std::string> kOffline = {"--server-host", "http://127.0.0.1:9", "--content-host",
                                           "http://127.0.0.1:9"};

// Arguments pass through a shell, so each is wrapped in single quotes. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (const char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// A final newline adds no empty line: "a\nb\n" gives two entries, so back() is the last real line.
// Empty text gives an empty list, on which back() must not be called.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Outcome {
  // An exit status lies between 0 and 255, so -1 cannot be mistaken for one.
  int exitCode = -1;
  std::string out;
  std::string err;
};

class GameRun : public ::testing::Test {
 protected:
  GameRun() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes running side by side apart, the test name keeps the
    // tests of one process apart.
    dir = fs::temp_directory_path() /
          ("orbelle-run-" + std::to_string(getpid()) + "-" + (test ? test->name() : "run"));
    // Process ids come round again, so a folder left under the same name is emptied first.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~GameRun() override {
    // The overload with an error code reports a failed removal without throwing; an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  Outcome run(const std::vector<std::string>& args, const std::string& tag) {
    const fs::path out = dir / (tag + ".out");
    const fs::path err = dir / (tag + ".err");
    std::string cmd = quote(ORBELLE_GAME_BINARY);
    for (const std::string& a : args) cmd += " " + quote(a);
    cmd += " >" + quote(out.string()) + " 2>" + quote(err.string());
    // Blocks until the game has ended, so both output files are complete when they are read below.
    // A tag used twice in one test overwrites the first run's output.
    const int status = std::system(cmd.c_str());
    Outcome r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = scene::readText(out.string()).value_or("");
    r.err = scene::readText(err.string()).value_or("");
    return r;
  }
  // Autoplay from a data folder of its own, offline, with its event log in `tag`.log.
  Outcome autoplay(const std::string& levels, int seed, const std::string& tag,
                   std::vector<std::string> more = {}) {
    std::vector<std::string> args = {
        "--headless", "--autoplay",        levels,        "--seed",          std::to_string(seed),
        "--data-dir", path(tag + "-data"), "--event-log", path(tag + ".log")};
    args.insert(args.end(), kOffline.begin(), kOffline.end());
    args.insert(args.end(), more.begin(), more.end());
    return run(args, tag);
  }
  // Autoplay recorded into `tag`.rec, with its event log in `tag`.log.
  Outcome record(const std::string& levels, int seed, const std::string& tag) {
    // kOffline stays out of this call: a recording run that names a server host is refused, as the
    // test of unusable recordings shows.
    return run({"--headless", "--autoplay", levels, "--seed", std::to_string(seed), "--record",
                path(tag + ".rec"), "--event-log", path(tag + ".log")},
               tag);
  }
  // No seed or levels are passed, since the recording brings its own seed and inputs.
  Outcome replay(const std::string& recording, const std::string& tag) {
    return run({"--replay", recording, "--event-log", path(tag + ".log")}, tag);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // A file that cannot be read gives empty text, not a failure, so the tests check exit codes
  // before they compare logs.
  std::string read(const std::string& name) const {
    return scene::readText(path(name), size_t{1} << 28).value_or("");
  }

  fs::path dir;
};

// The frame number of an event log line.
uint64_t frameOf(const std::string& line) {
  std::smatch m;
  const std::regex re(R"(^frame (\d+) )");
  // "frame 120 swap" gives 120. A line without the prefix gives 0, which the callers treat as no
  // frame at all.
  return std::regex_search(line, m, re) ? std::stoull(m[1]) : 0;
}

TEST_F(GameRun, OneSeedGivesOneGameAndAnotherSeedAnother) {
  // Runs a and b share a seed but not a data folder, so nothing saved by the first can shape the
  // second.
  const Outcome a = autoplay("1-2", 5, "a");
  const Outcome b = autoplay("1-2", 5, "b");
  const Outcome c = autoplay("1-2", 6, "c");
  for (const Outcome* r : {&a, &b, &c}) ASSERT_EQ(r->exitCode, 0) << r->out << r->err;
  const std::string log = read("a.log");
  EXPECT_EQ(log, read("b.log")) << "one seed, one game, byte for byte";
  EXPECT_NE(log, read("c.log")) << "another seed, another game";

  const std::vector<std::string> lines = linesOf(log);
  // Also guards lines.back() below, which needs at least one line.
  ASSERT_GT(lines.size(), 20u);
  for (const char* part :
       {" page MenuPage", " page LevelPage", " page MainPage level 1", " page MainPage level 2",
        " swap ", " valid", " wave ", " score ", " rest "})
    EXPECT_TRUE(contains(log, part)) << "no \"" << part << "\" in\n" << log;
  // Autoplay may win or lose a level; either end window will do.
  EXPECT_TRUE(contains(log, " window completed") || contains(log, " window over"));
  EXPECT_TRUE(lines.back().ends_with(" quit"));
  uint64_t last = 0;
  for (const std::string& l : lines) {
    const uint64_t f = frameOf(l);
    // Several events may share a frame, so 12, 12, 15 passes and 15, 12 fails.
    EXPECT_GE(f, last) << l;
    EXPECT_GT(f, 0u) << l;
    last = f;
  }
}

// The game ended while a level is on the board keeps it in its saved data; autoplay, started
// again there, discards it for the levels it was asked to play, and a finished level keeps
// nothing.
TEST_F(GameRun, AGameEndedMidLevelKeepsItAndAutoplayDiscardsIt) {
  const struct {
    const char* play;
    int mode;
    int level;
    const char* ended;
  } cases[] = {{"3-3", 0, 3, "level 3: "}, {"timed", 1, 0, "timed game 1: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.play);
    const std::string tag = std::string("k") + c.play;
    auto kept = [&] {
      scene::SqlitePreferences store(path(tag + "-data/") + scene::SqlitePreferences::kFileName);
      return KeptGame::parse(store.getString(KeptGame::kKey));
    };
    const Outcome first = autoplay(c.play, 5, tag, {"--frames", "800"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_FALSE(contains(first.out, c.ended)) << "the game had ended: " << first.out;
    const std::optional<KeptGame> game = kept();
    ASSERT_TRUE(game) << first.err;
    EXPECT_EQ(game->mode, c.mode);
    EXPECT_EQ(game->level, c.level);
    EXPECT_GT(game->score, 0);

    const Outcome again = autoplay(c.play, 5, tag);
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_TRUE(contains(again.err, "kept game dropped: discarded")) << again.err;
    EXPECT_TRUE(contains(again.out, c.ended)) << again.out;
    EXPECT_FALSE(kept());
  }
}

TEST_F(GameRun, AReplayIsTheRecordedGame) {
  const Outcome plain = autoplay("1-2", 5, "plain");
  const Outcome rec = record("1-2", 5, "rec");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(rec.exitCode, 0) << rec.err;
  const std::string recording = read("rec.rec");
  ASSERT_TRUE(recording.starts_with("orbelle-recording 1\nseed 5\nscreen 480x800\n")) << recording;
  EXPECT_TRUE(contains(recording, " level 1\n") && contains(recording, " level 2\n"));
  EXPECT_EQ(read("rec.log"), read("plain.log")) << "recording a game does not change it";

  const Outcome again = replay(path("rec.rec"), "again");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(read("again.log"), read("rec.log"));
  // The log's last line gives the length the replay must report: a last line at frame 900 asks for
  // "replay: 900 frames".
  const std::string frames = std::to_string(frameOf(linesOf(read("rec.log")).back()));
  EXPECT_TRUE(contains(again.out, "replay: " + frames + " frames, the recorded game")) << again.out;
}

TEST_F(GameRun, AReplayWithAnInputMovedByAFrameIsCaught) {
  const Outcome rec = record("1-1", 5, "rec");
  ASSERT_EQ(rec.exitCode, 0) << rec.err;
  // The input that made the first swap, one frame later.
  uint64_t swap = 0;
  for (const std::string& l : linesOf(read("rec.log")))
    if (contains(l, " swap ")) {
      swap = frameOf(l);
      break;
    }
  ASSERT_GT(swap, 0u);
  std::vector<std::string> lines = linesOf(read("rec.rec"));
  bool moved = false;
  for (size_t k = 0; k < lines.size() && !moved; ++k) {
    // The blank after the number keeps frame 12 from matching a line of frame 120.
    if (!lines[k].starts_with(std::to_string(swap) + " ")) continue;
    // The next input must come later than the swap's frame, or the moved line would stand out of
    // order. frameOf wants its prefix, which recording lines lack, so it is put in front.
    ASSERT_TRUE(k + 1 < lines.size() && frameOf("frame " + lines[k + 1]) > swap);
    // Only the number changes. The rest is cut at the old number's length, so 99 becoming 100
    // keeps the text after it whole.
    lines[k] = std::to_string(swap + 1) + lines[k].substr(std::to_string(swap).size());
    moved = true;
  }
  ASSERT_TRUE(moved);
  std::string tampered;
  for (const std::string& l : lines) tampered += l + "\n";
  ASSERT_TRUE(scene::writeText(path("moved.rec"), tampered));

  const Outcome r = replay(path("moved.rec"), "moved");
  // A replay that runs but strays ends with 4, unlike the 2 of a recording that cannot be used.
  EXPECT_EQ(r.exitCode, 4) << r.out << r.err;
  EXPECT_TRUE(contains(r.err, "replay: the game went another way than the recorded one")) << r.err;
  const std::string log = read("moved.log");
  EXPECT_NE(log, read("rec.log"));
  // The swap turns up one frame late, so the moved input was really played.
  EXPECT_TRUE(contains(log, "frame " + std::to_string(swap + 1) + " swap ")) << log;
}

TEST_F(GameRun, AnUnusableRecordingOrDataFolderIsRefused) {
  ASSERT_TRUE(scene::writeText(path("bad.rec"), "orbelle-recording 1\nseed 5\n7 down 1 2\n"));
  const Outcome bad = replay(path("bad.rec"), "bad");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(contains(bad.err, "line 3: the header has no screen")) << bad.err;

  const Outcome missing = replay(path("none.rec"), "missing");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(contains(missing.err, "cannot read")) << missing.err;

  fs::create_directories(dir / "used");
  // One file of any content is enough to make the folder count as used.
  ASSERT_TRUE(scene::writeText(path("used/prefs.sqlite"), "x"));
  const Outcome used =
      run({"--headless", "--frames", "3", "--record", path("u.rec"), "--data-dir", path("used")},
          "used");
  EXPECT_EQ(used.exitCode, 2);
  EXPECT_TRUE(contains(used.err, "not empty")) << used.err;

  const Outcome online =
      run({"--record", path("o.rec"), "--server-host", "http://127.0.0.1/"}, "on");
  EXPECT_EQ(online.exitCode, 2);
  EXPECT_TRUE(contains(online.err, "offline")) << online.err;
}

// Without the content server only the built-in levels can be had: a level past them is its own
// outcome, one line naming it, autoplay goes on, and the game exits 5, not with the broken-rule
// code.
TEST_F(GameRun, ALevelThatCannotBeLoadedIsNotAvailableNotABrokenRule) {
  const Outcome r = autoplay("20-22", 3, "past");
  EXPECT_EQ(r.exitCode, 5) << r.out << r.err;
  std::vector<std::string> outcomes;
  const std::regex level(R"(^level (\d+): (completed|failed|not available))");
  for (const std::string& l : linesOf(r.out)) {
    std::smatch m;
    if (std::regex_search(l, m, level)) outcomes.push_back(m[1].str() + " " + m[2].str());
  }
  ASSERT_EQ(outcomes.size(), 3u) << r.out;
  EXPECT_TRUE(outcomes[0] == "20 completed" || outcomes[0] == "20 failed") << outcomes[0];
  EXPECT_EQ(outcomes[1], "21 not available");
  EXPECT_EQ(outcomes[2], "22 not available");
  EXPECT_TRUE(contains(r.out, "autoplay: 1 levels,")) << r.out;
  EXPECT_TRUE(contains(r.out, ", 0 broken invariants, 2 not available")) << r.out;
  EXPECT_FALSE(contains(r.err, "autoplay: level 21")) << "no broken rule logged: " << r.err;
}

// The short form of `make soak`: one game, the levels over and over, the board rules checked at
// every rest; what the game holds after forty levels is what it held after four.
TEST_F(GameRun, FortyLevelsInOneGameEndWithTheSceneTheyStartedWith) {
  const Outcome once = autoplay("1-4", 2, "once");
  // Four levels ten times over make the forty counted below.
  const Outcome soak = autoplay("1-4", 2, "soak", {"--repeat", "10"});
  ASSERT_EQ(once.exitCode, 0) << once.out << once.err;
  ASSERT_EQ(soak.exitCode, 0) << soak.out << soak.err;

  std::vector<int> levels;
  const std::regex level(R"(^level (\d+): (completed|failed), )");
  for (const std::string& l : linesOf(soak.out)) {
    std::smatch m;
    if (std::regex_search(l, m, level)) levels.push_back(std::stoi(m[1]));
  }
  ASSERT_EQ(levels.size(), 40u) << soak.out;
  // The levels come round in order: k = 0 gives 1, k = 3 gives 4, k = 4 gives 1 again.
  for (size_t k = 0; k < levels.size(); ++k) EXPECT_EQ(levels[k], static_cast<int>(k % 4) + 1);
  EXPECT_TRUE(contains(soak.out, "autoplay: 40 levels,")) << soak.out;
  EXPECT_TRUE(contains(soak.out, ", 0 broken invariants")) << soak.out;

  const std::regex memory(R"(memory: (\d+) levels, rss ([0-9.]+) MB, live nodes (\d+))");
  // The matches point into once.out and soak.out, so both outcomes must outlive them.
  std::smatch a;
  std::smatch b;
  ASSERT_TRUE(std::regex_search(once.out, a, memory)) << once.out;
  ASSERT_TRUE(std::regex_search(soak.out, b, memory)) << soak.out;
  EXPECT_EQ(a[1], "4");
  EXPECT_EQ(b[1], "40");
  // Resident memory varies from run to run, so it need only be present and above zero; the node
  // count must match exactly.
  EXPECT_GT(std::stod(b[2]), 0.0);
  EXPECT_EQ(a[3], b[3]) << "the scene on the map after 40 levels is the one after 4";
}

}  // namespace

namespace {

// A timed game by autoplay, recorded, then replayed with less motion: the same game to the
// frame, and autoplay with less motion writes the same event log.
TEST_F(GameRun, ATimedGameRecordedReplaysTheSameWithReducedMotion) {
  const Outcome rec = record("timed", 9, "timed");
  ASSERT_EQ(rec.exitCode, 0) << rec.out << rec.err;
  EXPECT_NE(rec.out.find("timed game 1: "), std::string::npos) << rec.out;
  const Outcome back = run(
      {"--replay", path("timed.rec"), "--reduced-motion", "--event-log", path("back.log")}, "back");
  EXPECT_EQ(back.exitCode, 0) << back.out << back.err;
  EXPECT_EQ(read("back.log"), read("timed.log"));

  const Outcome moving = autoplay("endless", 9, "moving");
  const Outcome still = autoplay("endless", 9, "still", {"--reduced-motion"});
  ASSERT_EQ(moving.exitCode, 0) << moving.err;
  ASSERT_EQ(still.exitCode, 0) << still.err;
  EXPECT_FALSE(read("moving.log").empty());
  EXPECT_EQ(read("still.log"), read("moving.log"));
}

}  // namespace
