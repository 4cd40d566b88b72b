// InitAry and InitGameData: a fresh device, a second launch, other platforms, the debug switch.
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using Calls = std::vector<std::string>;

TEST_F(GameDataTest, FreshInstallAsksForTheProgressAndNotTheConfiguration) {
  RecordingBridge& bridge = AttachBridge();
  // The pixel size must be known before StartUp, which builds the ratio text and the screen size
  // from it.
  GameData::SetScreenPixels(720, 1280);
  StartUp();

  EXPECT_EQ(GameData::levelStarAry, std::vector<int>(20, 0));
  EXPECT_EQ(GameData::levelScoreAry, std::vector<int>(20, 0));
  EXPECT_EQ(LevelConfig::unlock_level, 1);
  EXPECT_EQ(LevelConfig::current_level, 1);
  EXPECT_EQ(LevelConfig::before_level, -1);
  EXPECT_EQ(GameData::web_config_version, 1);
  EXPECT_EQ(GameData::InterAd_rate, 5);
  EXPECT_EQ(GameData::getHighScore(0), 0);
  EXPECT_EQ(GameData::PhoneRatio, "720x1280");
  EXPECT_EQ(GameData::ScreenWidth, 720);
  // "LastTimes" is 0 on a new device, so a sign-in is due.
  EXPECT_FALSE(GameData::LogSign);
  EXPECT_GT(prefs.getInt("LastTimes"), 0);

  // The whole list is compared, so the order counts too: network state first, then the local data,
  // then the request.
  EXPECT_EQ(bridge.calls, (Calls{"GetNetWorkState", "ReadLoaclData", "RequestGameData"}));
  EXPECT_FALSE(GameData::needUpdateOnline);
}

TEST_F(GameDataTest, SecondLaunchOfAnAnsweredDeviceKeepsProgressAndAsksForConfiguration) {
  AttachBridge();
  StartUp();
  LevelConfig::total_level = 20;
  GameData::SaveLeveStarAndScore(1, 0, 950);
  GameData::SaveLeveStarAndScore(2, 0, 730);
  // This key decides what a launch asks for: at 0 the progress is requested, at 1 that request is
  // left out and needUpdateOnline is set instead.
  prefs.setInt("activate", 1);  // the sync service answered the progress request

  RestartRun();
  // A new bridge for the second launch keeps the requests of the first out of the comparison
  // below.
  RecordingBridge& bridge = AttachBridge();
  StartUp();

  EXPECT_EQ(GameData::activate_bool, 1);
  EXPECT_EQ(GameData::getScoreOflevel(1), 950);
  EXPECT_EQ(GameData::getScoreOflevel(2), 730);
  // Both levels were finished with 0 stars, so the unlock at 3 follows from the two stored scores.
  EXPECT_EQ(LevelConfig::unlock_level, 3);
  EXPECT_EQ(LevelConfig::current_level, 3);
  EXPECT_EQ(bridge.calls, (Calls{"GetNetWorkState"}));
  EXPECT_TRUE(GameData::needUpdateOnline);
  // The sign-in was taken on the first launch a moment ago.
  EXPECT_TRUE(GameData::LogSign);
}

// The store is emptied for each row, so every platform starts as a new device with progress to
// request. Platform 2 makes all three calls, platform 1 only the request, platform 3 none.
TEST_F(GameDataTest, ProgressRequestFollowsThePlatform) {
  struct Row {
    int platform;
    Calls calls;
  };
  const Row rows[] = {{2, {"GetNetWorkState", "ReadLoaclData", "RequestGameData"}},
                      {1, {"RequestGameData"}},
                      {3, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.platform);
    prefs.deleteAll();
    RestartRun();
    RecordingBridge& bridge = AttachBridge();
    GameData::Platform = row.platform;
    StartUp();
    EXPECT_EQ(bridge.calls, row.calls);
    EXPECT_FALSE(GameData::needUpdateOnline);
  }
}

TEST_F(GameDataTest, ScreenReportingZeroFallsBackToTheDesignSize) {
  // One zero is enough to drop both sizes: the height becomes 800 although 1280 was reported. The
  // ratio text still shows the reported numbers.
  GameData::SetScreenPixels(0, 1280);
  StartUp();
  EXPECT_EQ(GameData::ScreenWidth, 480);
  EXPECT_EQ(GameData::ScreeHeight, 800);
  EXPECT_EQ(GameData::PhoneRatio, "0x1280");
}

TEST_F(GameDataTest, StarStringIsReadBeforeTheScoreString) {
  // The two strings disagree on purpose. Four starred levels would put the unlock at 5, one scored
  // level puts it at 2, and the score string wins because it is read last.
  prefs.setString("levelStarString", "1|1|1|1|0|0");
  prefs.setString("levelScoreString", "500|0|0|0|0|0");
  StartUp();
  EXPECT_EQ(LevelConfig::unlock_level, 2);
  EXPECT_EQ(LevelConfig::current_level, 2);
}

TEST_F(GameDataTest, DebugSwitchEmptiesTheStoreAndGrantsTheGem) {
  prefs.setInt("GemNum", 40);
  prefs.setString("levelScoreString", "100|0|0|0|0|0");
  // The switch has to be on before StartUp, since that is where the store is emptied. The 40 gems
  // and the score written above are gone by the time the values are loaded.
  GameData::SetDebug(true);
  EXPECT_TRUE(scene::Log::debugEnabled());
  StartUp();
  EXPECT_EQ(GameData::NetAvailable, 1);
  EXPECT_EQ(GameData::earn_gem, 1);
  EXPECT_EQ(GameConfig::GemsNum, 0);
  EXPECT_EQ(LevelConfig::unlock_level, 1);
  EXPECT_FALSE(prefs.hasKey("levelScoreString"));
  GameData::SetDebug(false);
  EXPECT_FALSE(scene::Log::debugEnabled());
}

TEST_F(GameDataTest, InitAryMakesOneEntryPerMode) {
  GameData::LeaderNum = 3;
  // An old entry of 9 shows that InitAry replaces the list and does not merely lengthen it, which
  // would give 9, 0, 0.
  GameData::HIGHSCORE = {9};
  GameData::InitAry();
  EXPECT_EQ(GameData::HIGHSCORE, std::vector<int>(3, 0));
  EXPECT_EQ(GameData::SubmitHighScore, std::vector<int>(3, 0));
  EXPECT_EQ(GameData::CanSubmitToServer, std::vector<bool>(3, false));
  // This list does not follow LeaderNum: it holds a single 0 even with three modes.
  EXPECT_EQ(GameData::HighscoreType, std::vector<int>{0});
  EXPECT_EQ(GameData::NetAvailable, 0);
}

}  // namespace
}  // namespace data_test
