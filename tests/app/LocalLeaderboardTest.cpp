#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LocalLeaderboard.h"
#include "scene/storage/Files.h"
#include "support/ServiceTestSupport.h"

namespace {

// Noon on day d of March 2024, so day(2) stands on the board as "2024.03.02".
scene::LocalDateTime day(int d) {
  return {2024, 3, d, 12, 0, 0, 0};
}

std::vector<int> scores(const LocalLeaderboard& b) {
  std::vector<int> out;
  for (const auto& e : b.entries()) out.push_back(e.score);
  return out;
}

TEST(LocalLeaderboard, KeepsTheBestTenBestFirst) {
  LocalLeaderboard b("");
  for (int s : {500, 100, 900, 300, 700, 200, 1000, 800, 600, 400})
    EXPECT_TRUE(b.submit(s, day(1)));
  EXPECT_EQ(scores(b), (std::vector<int>{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
  // Ten entries stand with 100 as the lowest, so 50 is turned away, while 650 goes in between 700
  // and 600 and pushes the 100 out.
  EXPECT_FALSE(b.submit(50, day(2))) << "below the tenth";
  EXPECT_TRUE(b.submit(650, day(2)));
  EXPECT_EQ(scores(b), (std::vector<int>{1000, 900, 800, 700, 650, 600, 500, 400, 300, 200}));
  EXPECT_EQ(b.entries()[4].date, "2024.03.02");
  EXPECT_FALSE(b.submit(0, day(2)));
  EXPECT_FALSE(b.submit(-3, day(2)));
  // Equal scores: the one reached first stays ahead.
  EXPECT_TRUE(b.submit(900, day(3)));
  // The dates tell the two 900s apart: the one from day 1 keeps index 1, the one from day 3 gets
  // index 2.
  EXPECT_EQ(b.entries()[1].date, "2024.03.01");
  EXPECT_EQ(b.entries()[2].date, "2024.03.03");
}

TEST(LocalLeaderboard, SurvivesARestartAndRefusesOddProgress) {
  services_test::TempDir dir;
  const std::string path = dir.file(LocalLeaderboard::kFileName);
  {
    LocalLeaderboard b(path);
    b.submit(1500, day(9));
    b.submit(2500, day(10));
    EXPECT_TRUE(b.setSavedScoreString("100|200|0|0|0|0"));
    // Scores and progress share one file of lines. A line break inside the string would let its
    // second half be read as a score of 99999.
    EXPECT_FALSE(b.setSavedScoreString("1|2\nscore 99999 2024.01.01"));
    EXPECT_FALSE(b.setSavedScoreString(""));
  }
  LocalLeaderboard again(path);
  EXPECT_EQ(scores(again), (std::vector<int>{2500, 1500}));
  EXPECT_EQ(again.entries()[0].date, "2024.03.10");
  // The two refused strings must have left the accepted one in place.
  EXPECT_EQ(again.savedScoreString(), "100|200|0|0|0|0");
}

TEST(LocalLeaderboard, AFileItCannotReadIsKeptAsideNotOverwritten) {
  services_test::TempDir dir;
  const std::string path = dir.file(LocalLeaderboard::kFileName);
  struct Row {
    const char* what;
    std::string text;
    std::vector<int> read;
  };
  const std::vector<Row> rows = {
      {"another file", "hello\nscore 10 2024.01.01\n", {}},
      {"one bad line",
       "orbelle leaderboard 1\nscore 10 2024.01.01\nscore ten 2024.01.01\n"
       "score 20 yesterday\nprogress 1|x\n",
       {10}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(scene::writeText(path, row.text));
    // The rows share one path, so the copy set aside by the row before has to go, or the check
    // ahead of the write would find it.
    scene::deleteFile(path + ".unread");
    {
      LocalLeaderboard b(path);
      EXPECT_EQ(scores(b), row.read);
      EXPECT_FALSE(scene::fileExists(path + ".unread")) << "nothing moved before a write";
      b.submit(30, day(1));
    }
    EXPECT_EQ(scene::readText(path + ".unread"), row.text);
    LocalLeaderboard again(path);
    // 30 beats whatever was read, so it leads: {30} after the first row, {30, 10} after the
    // second, whose one good line outlives the bad ones.
    std::vector<int> expected = {30};
    expected.insert(expected.end(), row.read.begin(), row.read.end());
    EXPECT_EQ(scores(again), expected);
  }
}

}  // namespace
