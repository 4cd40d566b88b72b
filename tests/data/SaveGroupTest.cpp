// Saves the game makes together are one batch of the store, and the player hears of a store that
// cannot save once, through the host's message window.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "platform/SyncService.h"
#include "scene/storage/Files.h"
#include "support/LogCapture.h"
#include "support/ServiceTestSupport.h"

namespace data_test {
namespace {

// An in-memory store that notes, for every write, whether a batch was open.
class BatchRecorder : public scene::MemoryPreferences {
 public:
  // Counts only batches opened while no other was open. A save that opens a batch inside another
  // still counts as one.
  int outermostBatches = 0;
  std::vector<std::string> inside;
  std::vector<std::string> outside;

  void setInt(std::string_view key, std::int32_t value) override {
    // The key is noted before the base class runs, so the depth seen is the one the caller had
    // open.
    note(key);
    MemoryPreferences::setInt(key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    note(key);
    MemoryPreferences::setString(key, value);
  }
  void deleteKey(std::string_view key) override {
    note(key);
    MemoryPreferences::deleteKey(key);
  }
  void deleteAll() override {
    // A wipe names no key, so "*" stands for it in the lists.
    note("*");
    MemoryPreferences::deleteAll();
  }

 protected:
  void beginBatch() override {
    // Begin, begin, end, end takes the depth 0, 1, 2, 1, 0 and raises the counter once. Writes
    // between the two ends still count as inside.
    if (depth_++ == 0) ++outermostBatches;
  }
  void endBatch() override { --depth_; }

 private:
  // The view is copied into a string of its own, so the lists stay valid after the caller's key is
  // gone.
  void note(std::string_view key) { (depth_ > 0 ? inside : outside).emplace_back(key); }
  int depth_ = 0;
};

struct GroupCase {
  const char* name;
  // Performs one complete save. It gets the bridge because applying a configuration reply needs
  // one.
  std::function<void(RecordingBridge&)> save;
  std::vector<std::string> keys;  // keys the save must write, among others
};

class SaveGroupTest : public GameDataTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(SaveGroupTest, EveryKeyOfOneSaveIsWrittenInOneBatch) {
  RecordingBridge& bridge = AttachBridge();
  BatchRecorder store;
  GameData::SetPreferenceStore(&store);
  StartUp();
  LevelConfig::total_level = 20;
  // StartUp writes to the store as well, for example the sign-in time. Everything noted so far is
  // dropped so that only the save under test is counted.
  store.outermostBatches = 0;
  store.inside.clear();
  store.outside.clear();

  GetParam().save(bridge);

  // Exactly one is required. Two batches in a row would leave nothing outside either, yet a stop
  // between them could keep one half of the save without the other.
  EXPECT_EQ(store.outermostBatches, 1);
  // Comparing with an empty list, and not testing for emptiness, makes a failure print the stray
  // keys.
  EXPECT_EQ(store.outside, std::vector<std::string>{});
  for (const std::string& key : GetParam().keys) {
    EXPECT_NE(std::find(store.inside.begin(), store.inside.end(), key), store.inside.end())
        << key << " not written";
  }
}

// Sets the text alone and leaves the other members of the reply at their defaults.
SyncService::Reply replyOf(const char* text) {
  SyncService::Reply reply;
  reply.text = text;
  return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveGroupTest,
    ::testing::Values(
        GroupCase{"LevelCompleted",
                  [](RecordingBridge&) { GameData::SaveLeveStarAndScore(3, 1, 900); },
                  {"levelScoreString", "HIGHSCORES_0", "levelStarString"}},
        GroupCase{"FifthImprovementUploads",
                  [](RecordingBridge&) {
                    // With the count at 4, the improvement below is the fifth, so the upload
                    // happens in the middle of the save and must not split or add a batch.
                    GameData::SaveTims = 4;
                    GameData::SaveLeveStarAndScore(1, 1, 400);
                  },
                  {"levelScoreString", "HIGHSCORES_0", "levelStarString"}},
        GroupCase{"ProgressReplyApplied",
                  [](RecordingBridge&) {
                    // This reply touches gems, the high score, both level strings and the rating
                    // id, each under its own key, so a partly stored reply would leave progress
                    // that does not fit together.
                    SyncService::ProgressReply(replyOf(
                        R"({"state":"success","type":2,"Gems":10,"iosid":"rate-7","score":"5000",
                        "LevelScoreString":"100|200|0|0|0|0","LevelStarString":"1|1|0|0|0|0"})"));
                  },
                  {"RateAppId", "activate", "GemNum", "HIGHSCORES_0", "levelScoreString",
                   "levelStarString"}},
        GroupCase{"ConfigurationReplyApplied",
                  [](RecordingBridge& bridge) {
                    SyncService::ConfigurationReply(
                        bridge, replyOf(R"({"state":"success","type":1,"CongfigVersion":4,
                        "iosid":"1234567890","updateVer":9,"Submit_Cha":30,"InAdShow":1,
                        "TuiRate":6,"TuiIcon":"tui_icon_2","TuiAppId":"com.new.tui",
                        "IAd_Show":1,"IAd_Unit":"ca-app-pub-123/456","FlowTuiIcon":"flow_3",
                        "FlowTuiAppleId":"com.new.flow"})"));
                  },
                  {"web_config_version", "updateVersion", "tujian_appId", "LastPopTuiTimes",
                   "flowtui_appleId", "IAdUnit"}},
        GroupCase{"FlushOnQuit",
                  [](RecordingBridge&) {
                    // The score is put straight into the list without a save, which leaves the
                    // high score key for the flush to write.
                    GameData::levelScoreAry[0] = 700;
                    GameData::SaveDataToServer();
                  },
                  {"HIGHSCORES_0"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A store whose data folder is taken by a file: it cannot save until the file goes.
class StoreTroubleTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    // The file has to be in place before the store is opened: the store's path needs a folder
    // called "data", and a file of that name stands in its way.
    ASSERT_TRUE(scene::writeText(blocker(), "in the way"));
    store.emplace(path());
    GameData::SetPreferenceStore(&*store);
  }
  void TearDown() override {
    // The game must let go of the pointer before the store it points to is destroyed.
    GameData::SetPreferenceStore(nullptr);
    store.reset();
    GameDataTest::TearDown();
  }
  std::string blocker() const { return dir.file("data"); }
  std::string path() const { return dir.file("data/prefs.sqlite"); }
  static int Windows(const RecordingBridge& b) {
    return static_cast<int>(std::count_if(b.calls.begin(), b.calls.end(), [](const auto& c) {
      // rfind with position 0 can match only at the start, which makes it a prefix test. The
      // bridge records title and text joined by a slash, so the prefix covers the whole title and
      // any text counts.
      return c.rfind("ShowWindows Progress not saved/", 0) == 0;
    }));
  }

  // Declared before the store, so the folder is destroyed after it.
  services_test::TempDir dir;
  std::optional<scene::SqlitePreferences> store;
};

TEST_F(StoreTroubleTest, ThePlayerIsToldOnceAndTheHeldProgressIsSavedWhenItCan) {
  LogCapture log;
  RecordingBridge& bridge = AttachBridge();
  StartUp();
  LevelConfig::total_level = 20;
  // Start-up already writes the sign-in time, so the trouble shows before any level is played.
  EXPECT_EQ(Windows(bridge), 1) << "told at start-up";
  ASSERT_FALSE(bridge.calls.empty());
  // The message has to say that progress cannot be saved and also name the store's path.
  EXPECT_NE(std::find_if(bridge.calls.begin(), bridge.calls.end(),
                         [&](const std::string& c) {
                           return c.find("cannot be saved") != std::string::npos &&
                                  c.find(path()) != std::string::npos;
                         }),
            bridge.calls.end());
  EXPECT_TRUE(log.contains("told the player"));

  GameData::SaveLeveStarAndScore(1, 0, 500);
  GameData::SaveLeveStarAndScore(2, 0, 300);
  // Two more saves fail to reach the disk, yet the player is not told again.
  EXPECT_EQ(Windows(bridge), 1) << "told again";
  EXPECT_FALSE(store->persistent());
  // While nothing reaches the disk, the values are held in memory and reads still return them, so
  // play goes on with both scores.
  EXPECT_EQ(GameData::ReadStringPrefs("levelScoreString", ""),
            "500|300|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");

  std::filesystem::remove(blocker());
  // With the file gone, the next save succeeds and takes along everything held so far, not just
  // level 3.
  GameData::SaveLeveStarAndScore(3, 0, 200);
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(Windows(bridge), 1);
  // The first store is closed before the path is opened again, so what follows can come only from
  // the disk.
  store.reset();
  GameData::SetPreferenceStore(nullptr);

  scene::SqlitePreferences reopened(path());
  EXPECT_EQ(reopened.getString("levelScoreString"),
            "500|300|200|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
  // The sum of the three levels is 500 + 300 + 200 = 1000, two of them scored while the store
  // could not save.
  EXPECT_EQ(reopened.getInt("HIGHSCORES_0"), 1000);
  EXPECT_TRUE(reopened.hasKey("LastTimes")) << "the sign-in time held since start-up";
}

// Failed saves with no bridge do not use up the one notice. Attaching a bridge does not show it
// either: the next save does, and the one after that stays silent.
TEST_F(StoreTroubleTest, WithoutABridgeTheNoticeWaitsForOne) {
  StartUp();
  GameData::SaveIntPrefs("Rated", 1);
  RecordingBridge& bridge = AttachBridge();
  EXPECT_EQ(Windows(bridge), 0);
  GameData::SaveIntPrefs("Rated", 1);
  EXPECT_EQ(Windows(bridge), 1);
  GameData::SaveIntPrefs("Rated", 1);
  EXPECT_EQ(Windows(bridge), 1);
}

}  // namespace
}  // namespace data_test
