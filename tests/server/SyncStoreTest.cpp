// The progress store on both backends: an embedded SQLite file and a PostgreSQL database
// started by the test. Uploads applied once, in order, none lost, across processes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ProgressStore.h"
#include "scene/web/Web.h"
#include "server/PostgresCluster.h"
#include "server/ServerProcess.h"
#include "server/ServerTestSupport.h"

namespace server_test {
namespace {

using Json = nlohmann::json;
using orbserver::UploadData;
using orbserver::UploadOutcome;

// A level score string of six levels whose first level holds `first`.
std::string scoresWith(int first, int second = 0) {
  // scoresWith(50, 20) gives "50|20|0|0|0|0"; with the default second value, scoresWith(10) gives
  // "10|0|0|0|0|0".
  return std::to_string(first) + "|" + std::to_string(second) + "|0|0|0|0";
}
// The tests below all leave the stars at this value, so the outcome of an upload turns on high
// score, gems and level scores alone.
const std::string kStars = "0|0|0|0|0|0";

UploadData data(int highScore, int gems, std::string scores, std::string stars = kStars) {
  UploadData u;
  u.highScore = highScore;
  u.gems = gems;
  u.scoreString = std::move(scores);
  u.starString = std::move(stars);
  return u;
}

// The appId "27" is the same number the tests pass to upload and lookup, so what the service wrote
// through this form can be read back straight from the store.
std::string uploadForm(const std::string& phoneId, const UploadData& u) {
  return scene::formEncode(scene::WebFormFields{{"synctype", "updatedata"},
                                                {"appId", "27"},
                                                {"phoneType", "android"},
                                                {"phoneId", phoneId},
                                                {"gems", std::to_string(u.gems)},
                                                {"score", std::to_string(u.highScore)},
                                                {"lStarString", u.starString},
                                                {"lScoreString", u.scoreString},
                                                {"Ratio", "480x800"},
                                                {"PName", ""},
                                                {"Emails", ""}});
}
// Has the same synctype as uploadForm; what makes it a question instead of an upload is that gems,
// score and the two level strings are left out.
std::string progressForm(const std::string& phoneId) {
  return scene::formEncode(scene::WebFormFields{{"synctype", "updatedata"},
                                                {"appId", "27"},
                                                {"phoneType", "android"},
                                                {"phoneId", phoneId},
                                                {"Ratio", "480x800"},
                                                {"PName", ""},
                                                {"Emails", ""}});
}

// Whether the service acknowledged the form (state "success").
bool acknowledged(httplib::Client& client, const std::string& form) {
  auto res = client.Post("/", form, "application/x-www-form-urlencoded");
  // A refused or broken connection and a timeout give an empty result, which counts as not
  // acknowledged. The kill test relies on this to end its loops.
  if (!res || res->status != 200) return false;
  // The false argument turns exceptions off: a malformed body becomes a discarded value, which the
  // is_object check then rejects.
  const Json doc = Json::parse(res->body, nullptr, false);
  return doc.is_object() && doc.value("state", "") == "success";
}

// Opens a connection of its own for each question. Failures are recorded with ADD_FAILURE because
// the ASSERT macros work only in functions that return void.
Json progressOf(int port, const std::string& phoneId) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10, 0);
  auto res = client.Post("/", progressForm(phoneId), "application/x-www-form-urlencoded");
  if (!res || res->status != 200) {
    ADD_FAILURE() << "no progress reply for " << phoneId;
    return {};
  }
  return Json::parse(res->body, nullptr, false);
}

// Each test gets an empty store of the backend it runs on.
class SyncStoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // The parameter is a char pointer, so it is wrapped to compare the text and not the address.
    if (std::string_view(GetParam()) == "sqlite") {
      database_ = "sqlite:" + (dir_.path() / "sync.sqlite3").string();
      return;
    }
    PostgresCluster& cluster = PostgresCluster::shared();
    // A skip in SetUp also keeps the test body from running, so a machine without PostgreSQL
    // reports these tests as skipped and not as failed.
    if (!cluster.ok()) GTEST_SKIP() << "PostgreSQL not available: " << cluster.why();
    database_ = cluster.freshDatabase();
  }
  // Opens the test's own database directly, without a server. Tests that ran server processes call
  // it afterwards to see what those left behind. The result is null on failure, so callers assert
  // on it before use.
  std::unique_ptr<orbserver::ProgressStore> openStore() {
    std::string error;
    auto store = orbserver::openStore(database_, dir_.path(), 4, error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  // Holds the SQLite file as well as the data folders and logs of the server processes.
  TempDir dir_;
  // Set in SetUp and handed both to openStore and to the servers, which is what makes them share
  // one store.
  std::string database_;
};

struct Step {
  UploadData sent;
  UploadOutcome expected;
};
// The steps run in order on a device of their own; gems and scores are then compared with what the
// store kept.
struct RuleCase {
  const char* name;
  std::vector<Step> steps;
  std::int64_t gems;  // kept at the end
  std::string scores;
};

TEST_P(SyncStoreTest, UploadsAreAppliedOnlyWhenNewer) {
  const std::vector<RuleCase> cases = {
      {"first upload", {{data(10, 3, scoresWith(10)), UploadOutcome::Applied}}, 3, scoresWith(10)},
      {"the same upload twice",
       {{data(10, 3, scoresWith(10)), UploadOutcome::Applied},
        {data(10, 3, scoresWith(10)), UploadOutcome::Duplicate}},
       3,
       scoresWith(10)},
      {"an older upload after a newer one",
       {{data(50, 7, scoresWith(50, 20)), UploadOutcome::Applied},
        {data(10, 3, scoresWith(10)), UploadOutcome::Older}},
       7,
       scoresWith(50, 20)},
      {"a lower high score alone is older",
       {{data(50, 7, scoresWith(10)), UploadOutcome::Applied},
        {data(40, 2, scoresWith(10)), UploadOutcome::Older}},
       7,
       scoresWith(10)},
      {"a new balance at the same progress",
       {{data(10, 3, scoresWith(10)), UploadOutcome::Applied},
        {data(10, 1, scoresWith(10)), UploadOutcome::Applied}},
       1,
       scoresWith(10)},
      {"more progress",
       {{data(10, 3, scoresWith(10)), UploadOutcome::Applied},
        {data(30, 3, scoresWith(10, 20)), UploadOutcome::Applied}},
       3,
       scoresWith(10, 20)},
      {"a longer string",
       {{data(10, 3, scoresWith(10)), UploadOutcome::Applied},
        {data(10, 5, scoresWith(10) + "|5"), UploadOutcome::Applied}},
       5,
       scoresWith(10) + "|5"},
      // Sent before the level list grew: the levels it lacks count as not played.
      {"a shorter string is older",
       {{data(10, 5, scoresWith(10) + "|5", kStars + "|0"), UploadOutcome::Applied},
        {data(10, 9, scoresWith(10)), UploadOutcome::Older}},
       5,
       scoresWith(10) + "|5"},
  };
  auto store = openStore();
  ASSERT_TRUE(store);
  int device = 0;
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string phone = "rule" + std::to_string(++device);
    for (const Step& s : c.steps) EXPECT_EQ(store->upload(27, phone, s.sent), s.expected);
    bool isNew = true;
    const auto kept = store->lookup(27, phone, isNew);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(kept->gems, c.gems);
    EXPECT_EQ(kept->scoreString, c.scores);
  }
}

// Six threads ask for the same unknown device at once, and exactly one may be told it is new. If
// looking and creating were separate steps, two threads could both find nothing and both see a new
// device.
TEST_P(SyncStoreTest, ANewDeviceIsNewOnceEvenWhenAskedFromManyThreads) {
  auto store = openStore();
  ASSERT_TRUE(store);
  std::atomic<int> news{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      bool isNew = false;
      if (store->lookup(27, "racer", isNew) && isNew) ++news;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(news, 1);
}

// Many uploads of one device at once: the store keeps the newest, whatever the arrival order.
TEST_P(SyncStoreTest, ConcurrentUploadsOfOneDeviceKeepTheNewest) {
  auto store = openStore();
  ASSERT_TRUE(store);
  constexpr int kThreads = 6;
  constexpr int kEach = 15;
  std::atomic<int> applied{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Gives the numbers 1 to 90 once each over all threads: thread 0 sends 1, 7, up to 85, and
        // thread 5 sends 6, 12, up to 90. Numbers rise within a thread but interleave between
        // threads.
        const int k = 1 + t + kThreads * i;
        // High score, gems and first level all carry k, so a kept record mixed from two uploads
        // would show in the checks below.
        const UploadOutcome out = store->upload(27, "busy", data(k, k, scoresWith(k)));
        if (out == UploadOutcome::Applied) ++applied;
        if (out == UploadOutcome::Failed) ++failed;
      }
    });
  }
  for (auto& t : threads) t.join();
  // A late arrival may be answered as Older, but writers competing for the same record must not
  // surface as Failed.
  EXPECT_EQ(failed, 0);
  // How many are applied depends on timing. One is certain, because the upload with 90 is newer
  // than all others whenever it arrives.
  EXPECT_GE(applied, 1);
  bool isNew = false;
  const auto kept = store->lookup(27, "busy", isNew);
  ASSERT_TRUE(kept);
  constexpr int kNewest = kThreads * kEach;
  EXPECT_EQ(kept->gems, kNewest);
  EXPECT_EQ(kept->highScore, kNewest);
  EXPECT_EQ(kept->scoreString, scoresWith(kNewest));
}

// The same requests through the service on this backend.
TEST_P(SyncStoreTest, TheServiceRoundTripsAnUploadAndGrantsGemsOnce) {
  orbserver::SyncConfig config;
  config.activationGems = 10;
  RunningServer server(config, sampleContent(), dir_.path(), database_);
  ASSERT_TRUE(server.ok());
  // The first question makes the device known and brings the 10 activation gems; type 2 appears
  // once there is stored progress to return.
  const Json first = progressOf(server.syncPort(), "dev-a");
  EXPECT_EQ(first.value("Gems", 0), 10);
  EXPECT_NE(first.value("type", 0), 2);
  httplib::Client client("127.0.0.1", server.syncPort());
  ASSERT_TRUE(acknowledged(client, uploadForm("dev-a", data(2880, 4, scoresWith(950, 730)))));
  // This upload is older than the one before, yet it is still acknowledged. The 2880 read back
  // below shows that it changed nothing.
  ASSERT_TRUE(acknowledged(client, uploadForm("dev-a", data(800, 1, scoresWith(500, 700)))));
  const Json back = progressOf(server.syncPort(), "dev-a");
  EXPECT_EQ(back.value("type", 0), 2);
  EXPECT_EQ(back.value("score", ""), "2880");
  EXPECT_EQ(back.value("LevelScoreString", ""), scoresWith(950, 730));
  // The device is no longer new, so the reply carries no second grant.
  EXPECT_FALSE(back.contains("Gems"));
}

std::string modeForm(const std::string& phoneId, const std::string& mode,
                     const std::string& score) {
  return scene::formEncode(scene::WebFormFields{{"synctype", "modescore"},
                                                {"appId", "27"},
                                                {"phoneType", "android"},
                                                {"phoneId", phoneId},
                                                {"mode", mode},
                                                {"score", score},
                                                {"Ratio", "480x800"},
                                                {"PName", ""},
                                                {"Emails", ""}});
}

struct ModeStep {
  const char* mode;
  const char* score;
  const char* refused = nullptr;  // the field a 400 names; accepted (state "success") when null
};
struct ModeCase {
  const char* name;
  std::vector<ModeStep> steps;
  std::int64_t timed;  // kept at the end
  std::int64_t endless;
};

// A mode's best through the service: the highest kept per device and mode, bad values refused.
TEST_P(SyncStoreTest, ModeBestsKeepTheHighestAndRefuseBadValues) {
  const std::vector<ModeCase> cases = {
      {"accepted and stored", {{"1", "4321"}}, 4321, 0},
      {"each mode its own", {{"1", "50"}, {"2", "70"}}, 50, 70},
      {"a lower score keeps the higher", {{"2", "900"}, {"2", "300"}}, 0, 900},
      {"a higher score replaces", {{"2", "300"}, {"2", "900"}}, 0, 900},
      {"the same score twice", {{"1", "0"}, {"1", "0"}}, 0, 0},
      {"the largest score", {{"1", "2147483647"}}, 2147483647, 0},
      {"mode 0", {{"0", "10", "mode"}}, 0, 0},
      {"mode 3", {{"3", "10", "mode"}}, 0, 0},
      {"mode not a number", {{"x", "10", "mode"}}, 0, 0},
      {"negative mode", {{"-1", "10", "mode"}}, 0, 0},
      {"empty mode", {{"", "10", "mode"}}, 0, 0},
      {"negative score", {{"1", "-5", "score"}}, 0, 0},
      {"score beyond 32 bits", {{"1", "2147483648", "score"}}, 0, 0},
      {"score not a number", {{"1", "9e3", "score"}}, 0, 0},
      {"a bad score after a good one", {{"1", "60"}, {"1", "70x", "score"}}, 60, 0},
  };
  {
    RunningServer server({}, sampleContent(), dir_.path(), database_);
    ASSERT_TRUE(server.ok());
    httplib::Client client("127.0.0.1", server.syncPort());
    client.set_read_timeout(10, 0);
    int device = 0;
    for (const ModeCase& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string phone = "mode" + std::to_string(++device);
      for (const ModeStep& s : c.steps) {
        auto res =
            client.Post("/", modeForm(phone, s.mode, s.score), "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        if (!s.refused) {
          EXPECT_EQ(res->status, 200) << res->body;
          EXPECT_EQ(Json::parse(res->body, nullptr, false).value("state", ""), "success");
        } else {
          EXPECT_EQ(res->status, 400) << res->body;
          EXPECT_NE(res->body.find(std::string("bad field ") + s.refused), std::string::npos)
              << res->body;
        }
      }
    }
    // A mode best is no level progress: the progress request still finds nothing saved.
    const Json progress = progressOf(server.syncPort(), "mode1");
    EXPECT_NE(progress.value("type", 0), 2);
  }
  auto store = openStore();
  ASSERT_TRUE(store);
  int device = 0;
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string phone = "mode" + std::to_string(++device);
    EXPECT_EQ(store->modeScore(27, phone, 1), c.timed);
    EXPECT_EQ(store->modeScore(27, phone, 2), c.endless);
  }
  // Another app's device of the same id keeps its own.
  EXPECT_EQ(store->uploadModeScore(28, "mode1", 1, 10), UploadOutcome::Applied);
  EXPECT_EQ(store->uploadModeScore(28, "mode1", 1, 5), UploadOutcome::Older);
  EXPECT_EQ(store->uploadModeScore(28, "mode1", 1, 10), UploadOutcome::Duplicate);
  EXPECT_EQ(store->modeScore(28, "mode1", 1), 10);
  EXPECT_EQ(store->modeScore(27, "mode1", 1), 4321);
}

// Two server processes on one store, each device's uploads alternating between them.
TEST_P(SyncStoreTest, UploadsThroughTwoProcessesAtOnceAreAllKept) {
  // The processes have separate data folders and share just the database, so any agreement between
  // them must come through the store.
  ServerProcess one(dir_.path() / "one", database_, dir_.path() / "one.log");
  ServerProcess two(dir_.path() / "two", database_, dir_.path() / "two.log");
  ASSERT_TRUE(one.ok()) << one.errors();
  ASSERT_TRUE(two.ok()) << two.errors();
  constexpr int kDevices = 12;
  constexpr int kRounds = 10;
  std::atomic<int> acks{0};
  std::vector<std::thread> devices;
  for (int d = 0; d < kDevices; ++d) {
    devices.emplace_back([&, d] {
      // The clients belong to the thread, and a device sends its next upload after the reply to
      // the last one. Its uploads therefore reach the store in order although they change process.
      httplib::Client a("127.0.0.1", one.syncPort());
      httplib::Client b("127.0.0.1", two.syncPort());
      for (int k = 1; k <= kRounds; ++k) {
        // Adding d makes the values differ between devices, so data stored under the wrong one
        // would show. Device 3 in round 10 sends high score 10, gems 103 and first level 1003.
        const UploadData u = data(k, k * 10 + d, scoresWith(k * 100 + d));
        // The process changes every round, and the parity of d decides where a device starts: dev0
        // begins with a and dev1 with b, so both are busy throughout.
        if (acknowledged((k + d) % 2 ? a : b, uploadForm("dev" + std::to_string(d), u))) ++acks;
      }
    });
  }
  for (auto& t : devices) t.join();
  EXPECT_EQ(acks, kDevices * kRounds);
  for (int d = 0; d < kDevices; ++d) {
    SCOPED_TRACE(d);
    // Both processes are asked, so one that answered from an outdated copy of its own would fail
    // here.
    for (int port : {one.syncPort(), two.syncPort()}) {
      const Json p = progressOf(port, "dev" + std::to_string(d));
      EXPECT_EQ(p.value("LevelScoreString", ""), scoresWith(kRounds * 100 + d));
      EXPECT_EQ(p.value("score", ""), std::to_string(kRounds));
    }
  }
  // The newest balance of each device is the one kept.
  one.terminate();
  two.terminate();
  auto store = openStore();
  ASSERT_TRUE(store);
  bool isNew = false;
  const auto kept = store->lookup(27, "dev0", isNew);
  ASSERT_TRUE(kept);
  // For dev0 the added d is 0, so the last round's balance is 100.
  EXPECT_EQ(kept->gems, kRounds * 10);
}

// A server killed while uploads stream in keeps every upload it acknowledged.
TEST_P(SyncStoreTest, AServerKilledMidUploadKeepsWhatItAcknowledged) {
  constexpr int kDevices = 8;
  // Thread d writes its own element and the totals are read after the join, so plain ints are
  // enough. An element stays 0 if nothing was acknowledged.
  int acked[kDevices] = {};
  {
    // The inner scope ends the server object before the store is opened again on the same
    // database.
    ServerProcess server(dir_.path() / "data", database_, dir_.path() / "killed.log");
    ASSERT_TRUE(server.ok()) << server.errors();
    std::atomic<bool> stop{false};
    std::vector<std::thread> devices;
    for (int d = 0; d < kDevices; ++d) {
      devices.emplace_back([&, d] {
        httplib::Client client("127.0.0.1", server.syncPort());
        client.set_read_timeout(5, 0);
        for (int k = 1; !stop && k < 100000; ++k) {
          // Stopping at the first missing acknowledgement means at most one upload was sent beyond
          // acked[d]; the upper bound below depends on that.
          if (!acknowledged(client,
                            uploadForm("dev" + std::to_string(d), data(k, k, scoresWith(k)))))
            break;
          acked[d] = k;
        }
      });
    }
    // Let uploads flow, then kill the process without warning while they still do.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    server.kill();
    // Set after the kill, so the threads are still sending when the process dies.
    stop = true;
    for (auto& t : devices) t.join();
  }
  auto store = openStore();
  ASSERT_TRUE(store);
  int total = 0;
  for (int d = 0; d < kDevices; ++d) {
    SCOPED_TRACE(d);
    total += acked[d];
    bool isNew = false;
    const auto kept = store->lookup(27, "dev" + std::to_string(d), isNew);
    ASSERT_TRUE(kept);
    // What was acknowledged is kept; at most the one upload under way at the kill is more.
    EXPECT_GE(kept->highScore, acked[d]);
    // With 40 acknowledged, the store may hold 40, or 41 if that was saved but its reply was lost.
    // 39 would be a lost upload, and 42 was never sent.
    EXPECT_LE(kept->highScore, acked[d] + 1);
  }
  // Zero acknowledged uploads would pass the bounds above, so more than one per device is required
  // on average.
  EXPECT_GT(total, kDevices) << "too few uploads before the kill to show anything";
}

// The lambda puts the backend into the test name, as in a name ending in /sqlite, instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Backends, SyncStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace server_test
