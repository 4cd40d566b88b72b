// The daily board's server side: what it refuses before a replay, the queue and its verifier
// threads, and the child process the replay runs in. Replays of real games are in
// DailyVerificationTest.cpp; here a stand-in verifier (a small script) plays the game's part.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "DailyRecording.h"
#include "DailyService.h"
#include "DailyStore.h"
#include "scene/web/Web.h"
#include "server/ServerTestSupport.h"

namespace server_test {
namespace {

using Json = nlohmann::json;

// A recording as the game writes one, cut down to what the server reads before the replay.
std::string recordingText(const std::string& date, int score,
                          const std::string& version = "9.9.9") {
  return "orbelle-recording 1\nversion " + version + "\ndaily " + date +
         "\nstart 3.5\nseed 7\nscreen 480x800\nfps 60\nclock 2027-01-03 10:00:00 0\ndeveloper 0\n"
         "12 down 240 400\n14 up 240 400\n600 check 0123456789abcdef\n900 end 0123456789abcdef "
         "score " +
         std::to_string(score) + "\n";
}

// A stand-in for the game: "--version" names 9.9.9; "--replay FILE" writes its arguments to
// args.txt beside itself, waits while the file "hold" exists, and then says what the end line
// of the recording says ("daily: DATE score N"), unless told otherwise by `replayBody`.
std::filesystem::path writeVerifier(const std::filesystem::path& dir,
                                    const std::string& replayBody = "") {
  const std::filesystem::path file = dir / "fake-orbelle";
  std::ofstream out(file);
  const std::string d = dir.string();
  out << "#!/bin/sh\n"
         "if [ \"$1\" = --version ]; then echo 'orbelle 9.9.9'; exit 0; fi\n"
         "echo \"$@\" > "
      << d
      << "/args.txt\n"
         "env > "
      << d
      << "/env.txt\n"
         "while [ -e "
      << d << "/hold ]; do sleep 0.02; done\n"
      << (replayBody.empty() ? "date=$(sed -n 's/^daily //p' \"$2\")\n"
                               "score=$(sed -n 's/.* end .* score //p' \"$2\")\n"
                               "echo \"daily: $date score $score\"\n"
                             : replayBody)
      << "\n";
  out.close();
  ::chmod(file.c_str(), 0755);
  return file;
}

std::chrono::system_clock::time_point at(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return std::chrono::system_clock::from_time_t(timegm(&t));
}

std::string form(const scene::WebFormFields& f) {
  return scene::formEncode(f);
}

scene::WebFormFields uploadFields(const std::string& device, const std::string& date, int score,
                                  const std::string& recording) {
  return {{"synctype", "dailyupload"},
          {"appId", "27"},
          {"phoneType", "android"},
          {"phoneId", device},
          {"PName", ""},
          {"date", date},
          {"score", std::to_string(score)},
          {"recording", recording}};
}

scene::WebFormFields boardFields(const std::string& device, const std::string& date) {
  return {{"synctype", "dailyboard"},
          {"appId", "27"},
          {"phoneType", "android"},
          {"phoneId", device},
          {"date", date}};
}

// A daily service of its own over a store of its own, on a clock the test sets.
struct Daily {
  TempDir dir;
  std::unique_ptr<orbserver::DailyStore> store;
  std::unique_ptr<orbserver::DailyService> service;
  std::chrono::system_clock::time_point now = at(2027, 1, 3, 12, 0);

  explicit Daily(const std::string& replayBody = "", double wallSeconds = 30) {
    std::string error;
    store = orbserver::DailyStore::open(dir.path() / "daily.sqlite3", error);
    EXPECT_TRUE(store) << error;
    orbserver::DailyOptions o;
    o.verifier = writeVerifier(dir.path(), replayBody);
    o.verifiers = 1;
    o.wallSeconds = wallSeconds;
    o.memoryBytes = 0;
    service = std::make_unique<orbserver::DailyService>(o, *store, dir.path() / "replays",
                                                        [this] { return now; });
  }
  Json post(const scene::WebFormFields& f) {
    const orbserver::HttpReply r =
        service->handle("POST", "/daily", "application/x-www-form-urlencoded", form(f));
    EXPECT_EQ(r.status, 200) << r.body;
    return Json::parse(r.body, nullptr, false);
  }
  // Waits until the device's result is no longer waiting (bounded: the verifier's own limit).
  Json settled(const std::string& device, const std::string& date) {
    for (int i = 0; i < 1500; ++i) {
      Json b = post(boardFields(device, date));
      if (b.contains("you") && b["you"]["state"] != "pending") return b;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the result of " << device << " stayed pending";
    return {};
  }
};

TEST(DailyService, AcceptedResultsMakeTheDaysBoardWithEachPlayersPlace) {
  Daily d;
  const int scores[] = {300, 900, 600};
  for (int i = 0; i < 3; ++i) {
    const std::string device = "dev" + std::to_string(i);
    const Json r = d.post(
        uploadFields(device, "2027-01-03", scores[i], recordingText("2027-01-03", scores[i])));
    EXPECT_EQ(r["state"], "success") << r.dump();
    EXPECT_EQ(r["daily"], "pending");
    d.settled(device, "2027-01-03");
  }
  const Json b = d.post(boardFields("dev0", "2027-01-03"));
  EXPECT_EQ(b["players"], 3);
  ASSERT_EQ(b["top"].size(), 3u);
  EXPECT_EQ(b["top"][0]["score"], 900);
  EXPECT_EQ(b["top"][1]["score"], 600);
  EXPECT_EQ(b["top"][2]["score"], 300);
  EXPECT_EQ(b["you"]["state"], "accepted");
  EXPECT_EQ(b["you"]["place"], 3);
  // Another day's board is another board.
  EXPECT_EQ(d.post(boardFields("dev0", "2027-01-02"))["players"], 0);
  // The names shown never hold the device's id.
  EXPECT_EQ(b.dump().find("dev1"), std::string::npos) << b.dump();
}

// Refusals that need no replay: the reason comes back at once and nothing is queued.
TEST(DailyService, RefusesBeforeAnyReplayWithAReason) {
  struct Case {
    const char* what;
    std::string date;
    int score;
    std::string recording;
    const char* reason;
  };
  const std::string today = "2027-01-03";
  std::string truncated = recordingText(today, 500);
  truncated.resize(truncated.find(" end "));
  std::string huge = recordingText(today, 500);
  huge.insert(huge.find("12 down"),
              std::string(orbserver::kMaxDailyRecordingBytes, '\n'));  // blank lines only
  const Case cases[] = {
      {"another day", "2027-01-01", 500, recordingText("2027-01-01", 500), "another day"},
      {"a recording of another day", today, 500, recordingText("2027-01-02", 500), "another day"},
      {"a score raised by one", today, 501, recordingText(today, 500), "not the 501 claimed"},
      {"a truncated file", today, 500, truncated, "no end"},
      {"a huge file", today, 500, huge, "larger than"},
      {"another version", today, 500, recordingText(today, 500, "0.0.1"), "another version"},
      {"not a recording", today, 500, "hello\n", "malformed"},
      {"no daily line", today, 500, "orbelle-recording 1\nversion 9.9.9\n9 end 0 score 500\n",
       "not of a daily game"},
  };
  Daily d;
  for (const Case& c : cases) {
    const Json r = d.post(uploadFields("dev", c.date, c.score, c.recording));
    EXPECT_EQ(r["state"], "refused") << c.what << ": " << r.dump();
    EXPECT_NE(r.value("reason", "").find(c.reason), std::string::npos)
        << c.what << ": " << r.dump();
  }
  EXPECT_EQ(d.store->waitingCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(d.dir.path() / "args.txt")) << "nothing was replayed";
}

TEST(DailyService, YesterdaysBoardTakesResultsForAnHourAfterMidnight) {
  Daily d;
  d.now = at(2027, 1, 4, 0, 30);
  EXPECT_EQ(d.post(uploadFields("a", "2027-01-03", 5, recordingText("2027-01-03", 5)))["state"],
            "success");
  d.now = at(2027, 1, 4, 1, 30);
  EXPECT_EQ(d.post(uploadFields("b", "2027-01-03", 5, recordingText("2027-01-03", 5)))["state"],
            "refused");
}

// The replay's verdict decides: a replay that ends on another score, another day or another
// way is refused with its reason, and one result per device and day counts.
TEST(DailyService, TheReplaysVerdictDecides) {
  struct Case {
    const char* what;
    std::string replay;  // the stand-in's answer to --replay
    const char* state;
    const char* reason;
  };
  const Case cases[] = {
      {"replays to its score", "", "accepted", ""},
      {"replays to another score", "echo 'daily: 2027-01-03 score 499'", "refused",
       "replays to 499 points, not the 500 claimed"},
      {"replays another day", "echo 'daily: 2027-01-02 score 500'", "refused", "another day"},
      {"goes another way", "echo 'replay: the game went another way'; exit 4", "refused",
       "does not replay as recorded"},
      {"malformed for the game", "echo 'orbelle: line 3: bad'; exit 2", "refused", "malformed"},
      {"says nothing", "exit 0", "refused", "could not be verified"},
      {"runs past its time", "sleep 30", "refused", "could not be verified"},
  };
  for (const Case& c : cases) {
    Daily d(c.replay, 2);
    const Json up =
        d.post(uploadFields("dev", "2027-01-03", 500, recordingText("2027-01-03", 500)));
    EXPECT_EQ(up["state"], "success") << c.what;
    const Json b = d.settled("dev", "2027-01-03");
    EXPECT_EQ(b["you"]["state"], c.state) << c.what << ": " << b.dump();
    if (*c.reason) {
      EXPECT_NE(b["you"].value("reason", "").find(c.reason), std::string::npos)
          << c.what << ": " << b.dump();
    }
    EXPECT_EQ(b["players"], std::string(c.state) == "accepted" ? 1 : 0) << c.what;
  }
}

TEST(DailyService, OneResultPerDeviceAndDay) {
  Daily d;
  const std::string rec = recordingText("2027-01-03", 500);
  EXPECT_EQ(d.post(uploadFields("dev", "2027-01-03", 500, rec))["state"], "success");
  d.settled("dev", "2027-01-03");
  const Json again =
      d.post(uploadFields("dev", "2027-01-03", 700, recordingText("2027-01-03", 700)));
  EXPECT_EQ(again["state"], "refused") << again.dump();
  EXPECT_NE(again.value("reason", "").find("already"), std::string::npos);
  EXPECT_EQ(d.post(boardFields("dev", "2027-01-03"))["you"]["score"], 500);
}

// The replay runs the verifier alone: fixed arguments, a private copy of the recording in the
// server's own folder (gone afterwards), a small environment of the server's choosing.
TEST(DailyService, ReplayRunsTheGameWithFixedArgumentsAndAPrivateFile) {
  Daily d;
  // Shell words and an option in the recording stay words of the recording.
  std::string rec = recordingText("2027-01-03", 500);
  rec.insert(rec.find("12 down"), "x $(touch /tmp/orbelle-daily-pwned) --data-dir /\n");
  d.post(uploadFields("dev", "2027-01-03", 500, rec));
  d.settled("dev", "2027-01-03");
  const std::string args = readFile(d.dir.path() / "args.txt");
  const std::string replays = (d.dir.path() / "replays").string();
  ASSERT_EQ(args.rfind("--replay " + replays + "/recording-", 0), 0u) << args;
  EXPECT_EQ(args.find(' ', 9), std::string::npos) << "one argument after --replay: " << args;
  EXPECT_FALSE(std::filesystem::exists("/tmp/orbelle-daily-pwned"));
  struct stat st {};
  ASSERT_EQ(::stat(replays.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(replays)) ++left;
  EXPECT_EQ(left, 0u) << "the recording's copy is removed";
  const std::string env = readFile(d.dir.path() / "env.txt");
  EXPECT_NE(env.find("HOME=" + replays), std::string::npos) << env;
  EXPECT_EQ(env.find("PATH=/usr"), std::string::npos) << "no environment of the server's: " << env;
}

// Recordings wait on disk: a stop with a replay under way, or with more queued than the
// verifiers took, loses none of them; the next start replays them.
TEST(DailyService, QueuedResultsOutliveAStop) {
  TempDir dir;
  const std::filesystem::path hold = dir.path() / "hold";
  std::ofstream(hold).put('x');
  orbserver::DailyOptions o;
  o.verifier = writeVerifier(dir.path());
  o.verifiers = 1;
  o.memoryBytes = 0;
  auto now = [] { return at(2027, 1, 3, 12, 0); };
  std::string error;
  {
    auto store = orbserver::DailyStore::open(dir.path() / "daily.sqlite3", error);
    ASSERT_TRUE(store) << error;
    orbserver::DailyService service(o, *store, dir.path() / "replays", now);
    for (int i = 0; i < 5; ++i) {
      const auto r =
          service.handle("POST", "/daily", "",
                         form(uploadFields("dev" + std::to_string(i), "2027-01-03", 10 + i,
                                           recordingText("2027-01-03", 10 + i))));
      EXPECT_NE(r.body.find("pending"), std::string::npos) << r.body;
    }
    EXPECT_EQ(store->waitingCount(), 5);
    // The stand-in holds its replay; the stop waits for it to end, then stops.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::filesystem::remove(hold);
    });
    service.stop();
    release.join();
    EXPECT_GE(store->waitingCount(), 4);
  }
  auto store = orbserver::DailyStore::open(dir.path() / "daily.sqlite3", error);
  ASSERT_TRUE(store) << error;
  orbserver::DailyService service(o, *store, dir.path() / "replays", now);
  for (int i = 0; i < 1500 && store->waitingCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(store->waitingCount(), 0);
  EXPECT_EQ(store->board(27, "2027-01-03", "", 10).players, 5);
}

// Over HTTP: the daily board lives at /daily on the sync port, takes a recording larger than a
// progress form may be, and a replay under way holds up no progress upload.
TEST(DailyService, ReplaysNeverHoldUpProgressUploads) {
  TempDir dir;
  const std::filesystem::path hold = dir.path() / "hold";
  std::ofstream(hold).put('x');
  orbserver::ServerOptions o;
  o.daily.verifier = writeVerifier(dir.path());
  o.daily.verifiers = 1;
  o.daily.memoryBytes = 0;
  RunningServer server(o);
  ASSERT_TRUE(server.ok());
  httplib::Client client("127.0.0.1", server.syncPort());
  client.set_read_timeout(10, 0);
  const auto today = [] {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    return std::string(text);
  }();
  std::string rec = recordingText(today, 42);
  // Over the 64 KiB a progress form may have (blank lines), within the recording's cap.
  rec.insert(rec.find("12 down"), std::string(100 * 1024, '\n'));
  for (int i = 0; i < 3; ++i) {
    auto r = client.Post("/daily", form(uploadFields("dev" + std::to_string(i), today, 42, rec)),
                         "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find("pending"), std::string::npos) << r->body;
  }
  // The verifier is stuck on the first; progress still goes through, every time.
  for (int i = 0; i < 5; ++i) {
    auto r = client.Post("/",
                         form({{"synctype", "updatedata"},
                               {"appId", "27"},
                               {"phoneType", "android"},
                               {"phoneId", "p" + std::to_string(i)},
                               {"gems", "0"},
                               {"score", "10"},
                               {"lStarString", "0|0|0|0|0|0"},
                               {"lScoreString", "10|0|0|0|0|0"},
                               {"Ratio", ""},
                               {"PName", ""},
                               {"Emails", ""}}),
                         "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("success"), std::string::npos);
  }
  auto b =
      client.Post("/daily", form(boardFields("dev2", today)), "application/x-www-form-urlencoded");
  ASSERT_TRUE(b);
  EXPECT_NE(b->body.find("\"pending\""), std::string::npos) << b->body;
  std::filesystem::remove(hold);
  // Bodies past the daily cap are refused before they are read: the announced length is
  // enough, and sending the body too would race the server's close (a reset or a SIGPIPE).
  const RawReply big =
      rawRequest(server.syncPort(),
                 "POST /daily HTTP/1.1\r\nHost: x\r\nContent-Type: "
                 "application/x-www-form-urlencoded\r\nContent-Length: " +
                     std::to_string(orbserver::kMaxDailyBodyBytes + 1) + "\r\n\r\n");
  EXPECT_EQ(big.status, 413) << big.text;
}

}  // namespace
}  // namespace server_test
