// The best scores of the modes beside the level game: each under its own key, apart from the
// levels' total and from each other, and sent to the sync service when it rises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GameMode.h"
#include "data/GameDataFixture.h"

namespace {

using data_test::GameDataTest;

class ModeScoresTest : public GameDataTest {
 protected:
  void StartUpWithModes() {
    StartUp();
    GameData::InitModes();
    LevelConfig::total_level = 20;
    GameData::ReInitLevelScoreAry();
    GameData::ReInitLevelStarAry();
  }
};

TEST_F(ModeScoresTest, InitModesAddsTwoModesWithBestsOfTheirOwnOnce) {
  GameData::InitAry();
  GameData::InitModes();
  GameData::InitModes();
  EXPECT_EQ(GameData::LeaderNum, 3);
  EXPECT_EQ(GameData::HighscoreType, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(GameData::HIGHSCORE.size(), 3u);
  EXPECT_EQ(GameData::SubmitHighScore.size(), 3u);
  EXPECT_EQ(GameData::CanSubmitToServer.size(), 3u);
  EXPECT_EQ(GameData::leaderboardID.size(), 3u);
  EXPECT_EQ(GameData::leaderboardID[0], "com.trelMobile.OrbelleApp.Leader");
}

struct Result {
  int mode;
  int score;
  bool best;  // what SaveModeScore answers
};
struct Case {
  std::string name;
  std::vector<Result> results;
  int timed;    // HIGHSCORES_1 afterwards
  int endless;  // HIGHSCORES_2 afterwards
};

class ModeScoreCases : public ModeScoresTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ModeScoreCases, EachModeKeepsItsOwnBest) {
  StartUpWithModes();
  // Levels played before: their total is the level game's high score.
  GameData::SaveLeveStarAndScore(1, 0, 700);
  GameData::SaveLeveStarAndScore(2, 0, 300);
  const std::string levelScores = prefs.getString("levelScoreString", "");
  for (const Result& r : GetParam().results)
    EXPECT_EQ(GameData::SaveModeScore(r.mode, r.score), r.best)
        << "mode " << r.mode << " score " << r.score;
  EXPECT_EQ(prefs.getInt("HIGHSCORES_1", 0), GetParam().timed);
  EXPECT_EQ(prefs.getInt("HIGHSCORES_2", 0), GetParam().endless);
  EXPECT_EQ(GameData::getHighScore(1), GetParam().timed);
  EXPECT_EQ(GameData::getHighScore(2), GetParam().endless);
  // The levels' total and the level strings are not touched by a mode.
  EXPECT_EQ(GameData::getHighScore(0), 1000);
  EXPECT_EQ(prefs.getInt("HIGHSCORES_0", -1), 1000);
  EXPECT_EQ(prefs.getString("levelScoreString", ""), levelScores);

  // A new run on the same device reads them back from the store.
  RestartRun();
  StartUpWithModes();
  EXPECT_EQ(GameData::getHighScore(1), GetParam().timed);
  EXPECT_EQ(GameData::getHighScore(2), GetParam().endless);
  EXPECT_EQ(GameData::getHighScore(0), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeScoreCases,
    ::testing::Values(
        Case{"AFirstTimedGame", {{1, 450, true}}, 450, 0},
        Case{"ALowerGameKeepsTheBest", {{2, 900, true}, {2, 600, false}, {2, 900, false}}, 0, 900},
        Case{"TheModesStayApart", {{1, 300, true}, {2, 200, true}, {1, 250, false}}, 300, 200},
        Case{"TheLevelGameAndUnknownModesAreLeft",
             {{0, 5000, false}, {3, 5000, false}, {-1, 5000, false}, {1, 0, false}},
             0,
             0}),
    [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST_F(ModeScoresTest, ANewBestIsSentOnceAndALevelUploadDoesNotCarryIt) {
  StartUpWithModes();
  data_test::RecordingBridge& bridge = AttachBridge();
  GameData::SaveModeScoresToServer();
  EXPECT_TRUE(bridge.modeUploads.empty()) << "nothing new, nothing sent";
  ASSERT_TRUE(GameData::SaveModeScore(1, 800));
  ASSERT_TRUE(GameData::SaveModeScore(2, 90));
  GameData::SaveModeScoresToServer();
  GameData::SaveModeScoresToServer();
  EXPECT_EQ(bridge.modeUploads, (std::vector<std::pair<int, int>>{{1, 800}, {2, 90}}));
  GameData::SaveDataToServer();
  ASSERT_EQ(bridge.uploads.size(), 1u);
  EXPECT_EQ(bridge.uploads[0].score, 0) << "the level upload carries the levels' total only";
}

TEST_F(ModeScoresTest, WithoutABridgeTheBestWaitsForTheNextUpload) {
  StartUpWithModes();
  ASSERT_TRUE(GameData::SaveModeScore(2, 120));
  GameData::SaveModeScoresToServer();
  data_test::RecordingBridge& bridge = AttachBridge();
  GameData::SaveModeScoresToServer();
  EXPECT_EQ(bridge.modeUploads, (std::vector<std::pair<int, int>>{{2, 120}}));
}

}  // namespace
