// Completing levels: best scores, stars, unlocks, the fifth-improvement upload, high scores and
// the platform facade.
#include <algorithm>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using Calls = std::vector<std::string>;

class ProgressTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    // Start-up runs before a test attaches its bridge, so the calls a test counts hold none from
    // start-up.
    StartUp();
    LevelConfig::total_level = 20;  // the level page has read the built-in catalogue
  }
  // Compares the whole recorded text, arguments included: "SubmitScoreAuto 0" does not match a
  // submission for another mode.
  int Count(const RecordingBridge& b, const std::string& call) const {
    return static_cast<int>(std::count(b.calls.begin(), b.calls.end(), call));
  }
};

// Level numbers start at 1 and the lists at 0, so level 3 is entry 2. The score of 500 is below
// 800 and skips the score steps, but the star steps follow regardless: a level holding 0 stars
// lets even a 0-star result through to the unlock.
TEST_F(ProgressTest, LowerScoreKeepsTheBestButStillRunsTheStarSteps) {
  GameData::levelScoreAry[2] = 800;
  LevelConfig::unlock_level = 3;
  // A marker no save would produce, so the test can tell whether the star string was written
  // again.
  prefs.setString("levelStarString", "untouched");
  GameData::SaveLeveStarAndScore(3, 0, 500);
  EXPECT_EQ(GameData::getScoreOflevel(3), 800);
  EXPECT_EQ(GameData::SaveTims, 0);
  EXPECT_FALSE(prefs.hasKey("levelScoreString"));
  EXPECT_EQ(prefs.getString("levelStarString"), GameData::LevelString(GameData::levelStarAry));
  EXPECT_EQ(LevelConfig::unlock_level, 4);
  EXPECT_TRUE(GameData::CanSubmitToServer[0]);
}

TEST_F(ProgressTest, HigherScoreIsStoredCountedAndSubmitted) {
  RecordingBridge& bridge = AttachBridge();
  GameData::levelScoreAry[2] = 800;
  GameData::SaveLeveStarAndScore(3, 0, 900);
  EXPECT_EQ(GameData::getScoreOflevel(3), 900);
  EXPECT_EQ(GameData::SaveTims, 1);
  EXPECT_EQ(prefs.getString("levelScoreString"), "0|0|900|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
  // The mode's high score is the sum over the levels, and level 3 is the only one with a score.
  EXPECT_EQ(prefs.getInt("HIGHSCORES_0"), 900);
  EXPECT_EQ(Count(bridge, "SubmitScoreAuto 0"), 1);
  EXPECT_TRUE(GameData::CanSubmitToServer[0]);
}

TEST_F(ProgressTest, HeldStarsAtLeastAsHighStopBeforeTheUnlock) {
  GameData::levelStarAry[3] = 2;
  LevelConfig::unlock_level = 4;
  prefs.setString("levelStarString", "untouched");
  // One star against two held ends the call before the star string and the unlock, even though
  // level 4 is the unlocked one. Three stars against two pass and move the unlock to 5.
  GameData::SaveLeveStarAndScore(4, 1, 100);
  EXPECT_EQ(LevelConfig::unlock_level, 4);
  EXPECT_EQ(GameData::levelStarAry[3], 2);
  EXPECT_EQ(prefs.getString("levelStarString"), "untouched");
  GameData::SaveLeveStarAndScore(4, 3, 100);
  EXPECT_EQ(GameData::levelStarAry[3], 3);
  EXPECT_EQ(LevelConfig::unlock_level, 5);
}

// The counters move only when the completed level is the unlocked one: finishing 4 gives unlock 5,
// current 5 and before 4. Replaying level 2 improves its score and leaves all three as they were.
TEST_F(ProgressTest, CompletingTheUnlockedLevelMovesTheCountersAndEarlierOnesDoNot) {
  LevelConfig::unlock_level = 4;
  GameData::SaveLeveStarAndScore(4, 0, 300);
  EXPECT_EQ(LevelConfig::unlock_level, 5);
  EXPECT_EQ(LevelConfig::current_level, 5);
  EXPECT_EQ(LevelConfig::before_level, 4);
  GameData::SaveLeveStarAndScore(2, 0, 300);
  EXPECT_EQ(LevelConfig::unlock_level, 5);
  EXPECT_EQ(LevelConfig::current_level, 5);
  EXPECT_EQ(LevelConfig::before_level, 4);
}

TEST_F(ProgressTest, EveryFifthImprovementUploadsWithThePreviousStars) {
  RecordingBridge& bridge = AttachBridge();
  // Each score beats a stored 0, so every call is an improvement and SaveTims climbs to 4, one
  // short of an upload.
  for (int lev = 1; lev <= 4; ++lev) GameData::SaveLeveStarAndScore(lev, 0, 100 * lev);
  EXPECT_TRUE(bridge.uploads.empty());
  EXPECT_EQ(GameData::SaveTims, 4);

  // The fifth improvement writes the scores, uploads, resets SaveTims, and only then stores the
  // stars. The uploaded total is 100 + 200 + 300 + 400 + 500 = 1500.
  GameData::SaveLeveStarAndScore(5, 3, 500);
  ASSERT_EQ(bridge.uploads.size(), 1u);
  EXPECT_EQ(GameData::SaveTims, 0);
  EXPECT_EQ(bridge.uploads[0].score, 1500);
  EXPECT_EQ(bridge.uploads[0].scores, "100|200|300|400|500|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
  // The stars of this result are written after the upload.
  EXPECT_EQ(bridge.uploads[0].stars, "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
  EXPECT_EQ(prefs.getString("levelStarString"), "0|0|0|0|3|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
  // The star step marks progress again after the upload cleared it.
  EXPECT_TRUE(GameData::CanSubmitToServer[0]);

  GameData::SaveLeveStarAndScore(6, 0, 600);
  EXPECT_EQ(GameData::SaveTims, 1);
  // Level 6 began a new count at 1, and these four bring it to 5, which sends the second upload.
  for (int lev = 7; lev <= 10; ++lev) GameData::SaveLeveStarAndScore(lev, 0, 10);
  EXPECT_EQ(bridge.uploads.size(), 2u);
}

TEST_F(ProgressTest, LevelsOutsideTheListsAreLoggedAndSkipped) {
  RecordingBridge& bridge = AttachBridge();
  LogCapture log;
  const std::vector<int> before = GameData::levelScoreAry;
  // The catalogue has levels 1 to 20, so these lie on both sides of it, with 0 and 21 right at the
  // edges. Each call logs its line once, a read gives 0, and a save leaves scores, counters and
  // bridge untouched.
  for (int lev : {0, -3, 21, 1000}) {
    GameData::SaveLeveStarAndScore(lev, 1, 500);
    EXPECT_EQ(GameData::getScoreOflevel(lev), 0);
  }
  EXPECT_EQ(GameData::levelScoreAry, before);
  EXPECT_EQ(GameData::SaveTims, 0);
  EXPECT_EQ(LevelConfig::unlock_level, 1);
  EXPECT_TRUE(bridge.calls.empty());
  EXPECT_EQ(log.count("SaveLeveStarAndScore===no level==="), 4u);
  EXPECT_EQ(log.count("getScoreOflevel===no level==="), 4u);
}

// The result is the larger of the sum and the value already held in HIGHSCORE. With 5000 held,
// raising the sum from 300 to 600 changes nothing.
TEST_F(ProgressTest, HighScoreOfSumModeIsTheSumAndNeverFalls) {
  GameData::levelScoreAry[0] = 100;
  GameData::levelScoreAry[1] = 200;
  EXPECT_EQ(GameData::getHighScore(0), 300);
  EXPECT_EQ(prefs.getInt("HIGHSCORES_0"), 300);
  // The leaderboard reported more than the sum.
  GameData::HIGHSCORE[0] = 5000;
  EXPECT_EQ(GameData::getHighScore(0), 5000);
  GameData::levelScoreAry[2] = 300;
  EXPECT_EQ(GameData::getHighScore(0), 5000);
  // Only levels of the catalogue count.
  GameData::HIGHSCORE[0] = 0;
  // Entries 20 to 24 now hold 1000 each. They lie past total_level, so the sum stays 100 + 200 +
  // 300 = 600 and not 5600.
  GameData::levelScoreAry.resize(25, 1000);
  EXPECT_EQ(GameData::getHighScore(0), 600);
}

TEST_F(ProgressTest, HighScoreOfAStoredModeIsItsKey) {
  // LeaderNum must be set before InitAry, which sizes the per-mode lists from it.
  GameData::LeaderNum = 2;
  GameData::InitAry();
  // Type 0 sums the level scores and type 1 reads the mode's own key, so mode 1 gives 4200 while
  // mode 0 gives 100. Modes 2 and -1 fall outside the two entries and read as 0.
  GameData::HighscoreType = {0, 1};
  GameData::levelScoreAry[0] = 100;
  prefs.setInt("HIGHSCORES_1", 4200);
  EXPECT_EQ(GameData::getHighScore(1), 4200);
  EXPECT_EQ(GameData::getHighScore(0), 100);
  LogCapture log;
  EXPECT_EQ(GameData::getHighScore(2), 0);
  EXPECT_EQ(GameData::getHighScore(-1), 0);
  EXPECT_TRUE(log.contains("getHighScore===no mode==="));
}

// Both calls store the high score. The second argument only decides whether the bridge is asked to
// submit it.
TEST_F(ProgressTest, SaveHighScoreSubmitsOnlyWhenAsked) {
  RecordingBridge& bridge = AttachBridge();
  GameData::levelScoreAry[0] = 70;
  GameData::saveHighSore(0, false);
  EXPECT_EQ(prefs.getInt("HIGHSCORES_0"), 70);
  EXPECT_TRUE(bridge.calls.empty());
  GameData::saveHighSore(0, true);
  EXPECT_EQ(bridge.calls, (Calls{"SubmitScoreAuto 0"}));
}

TEST_F(ProgressTest, SaveDataToServerClearsThePendingMarkWithOrWithoutABridge) {
  GameData::CanSubmitToServer[0] = true;
  // A count left at 3 would make a later improvement upload too early, so a flush resets it even
  // when no bridge takes the data.
  GameData::SaveTims = 3;
  LogCapture log;
  GameData::SaveDataToServer();
  EXPECT_TRUE(log.contains("============================SaveDataToServer==="));
  EXPECT_FALSE(GameData::CanSubmitToServer[0]);
  EXPECT_EQ(GameData::SaveTims, 0);

  RecordingBridge& bridge = AttachBridge();
  GameConfig::GemChange = true;
  GameData::SaveDataToServer();
  ASSERT_EQ(bridge.uploads.size(), 1u);
  EXPECT_TRUE(GameConfig::GemChange);  // the upload does not clear it
}

struct FacadeRow {
  int platform;
  int interAdRate;
  Calls calls;
};

// Platform 2 gets every call. Platform 1 never gets the toast, and gets the interstitial with a
// rate of 10 but not with 0. Platforms 0 and 3 reach no bridge at all, whatever the rate.
TEST_F(ProgressTest, FacadePicksTheBridgeByPlatform) {
  const FacadeRow rows[] = {
      {2,
       0,
       {"ShowLeaderBoard", "ShowMoreGame", "ShowInterstitial", "TostMessage hi",
        "ShowWindows Network Error/text"}},
      {1, 0, {"ShowLeaderBoard", "ShowMoreGame", "ShowWindows Network Error/text"}},
      {1,
       10,
       {"ShowLeaderBoard", "ShowMoreGame", "ShowInterstitial", "ShowWindows Network Error/text"}},
      {0, 10, {}},
      {3, 10, {}},
  };
  for (const FacadeRow& row : rows) {
    SCOPED_TRACE(row.platform);
    // Attached anew for each row, because the whole call list is compared and must not hold calls
    // from the row before.
    RecordingBridge& bridge = AttachBridge();
    GameData::Platform = row.platform;
    GameData::InterAd_rate = row.interAdRate;
    GameData::ShowLeaderBoard();
    GameData::ShowMoreGame();
    GameData::ShowInterstitial();
    GameData::TostMessage("hi");
    GameData::ShowWindows("Network Error", "text");
    EXPECT_EQ(bridge.calls, row.calls);
  }
}

TEST_F(ProgressTest, ShowMoreGameLogsItsNameInDebug) {
  LogCapture log;
  GameData::ShowMoreGame();
  EXPECT_FALSE(log.contains("ShowMoreGame"));
  GameData::IsDebug = true;
  GameData::ShowMoreGame();
  EXPECT_TRUE(log.contains("ShowMoreGame"));
}

}  // namespace
}  // namespace data_test
