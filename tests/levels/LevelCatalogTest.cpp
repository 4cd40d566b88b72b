// The level catalogue: built-in list, the cached downloaded list, the map layout.
#include <string>
#include <vector>

#include "FormFields.h"
#include "board/GameConfig.h"
#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "levels/LevelCatalog.h"
#include "levels/LevelConfig.h"
#include "support/LogCapture.h"

namespace levels_test {
namespace {

using data_test::GameDataTest;

// Builds the text of a downloaded list with W alternating from 0 and names counting from Pack1.
// For 2 the entries are W 0 with Pack1 and W 1 with Pack2; for 0 the array is empty but still well
// formed.
std::string DownloadedList(int count) {
  std::string s = R"({"Version":3,"Levels":[)";
  for (int k = 0; k < count; ++k) {
    if (k > 0) s += ",";
    s += R"({"W":)" + std::to_string(k % 2) + R"(,"F":"Pack)" + std::to_string(k + 1) + R"("})";
  }
  return s + "]}\n";  // the cache keeps one line end after the text
}

class CatalogTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    StartUp();
  }
};

// The downloaded levels are added to the 20 built-in ones, and the map is rounded up to whole
// pages of 16: 13 more give 33 levels and a map of 48. An empty list gives the same result as no
// list.
TEST_F(CatalogTest, SizesAndMapLengthForDownloadedLists) {
  struct Row {
    int downloaded;  // -1: no cached list
    int total;
    int mapLength;
  };
  const Row rows[] = {{-1, 20, 32}, {0, 20, 32}, {5, 25, 32}, {13, 33, 48}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.downloaded);
    // The catalogue is read once per run, so without a restart each later row would see the first
    // row's levels.
    RestartRun();
    StartUp();
    if (row.downloaded < 0) {
      LevelCatalog::Read(std::nullopt);
    } else {
      LevelCatalog::Read(DownloadedList(row.downloaded));
    }
    // The map length is derived from total_level, so it is set after the read.
    LevelConfig::SetMapLength();
    EXPECT_EQ(LevelConfig::total_level, row.total);
    EXPECT_EQ(static_cast<int>(GameConfig::levelList.size()), row.total);
    EXPECT_EQ(LevelConfig::mapLength, row.mapLength);
    EXPECT_EQ(LevelConfig::GetMapTotalCount(), row.mapLength);
    EXPECT_EQ(LevelConfig::unlock_level, 1);
    // The saved lists cover every level once the catalogue is known.
    EXPECT_GE(GameData::levelScoreAry.size(), static_cast<size_t>(row.total));
    EXPECT_GE(GameData::levelStarAry.size(), static_cast<size_t>(row.total));
  }
}

TEST_F(CatalogTest, BuiltInEntriesComeFirstThenTheDownloadedOnes) {
  LevelCatalog::Read(DownloadedList(5));
  const std::vector<LevelUO>& list = GameConfig::levelList;
  ASSERT_EQ(list.size(), 25u);
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_EQ(list[k].levelFile, "Level" + std::to_string(k + 1));
    EXPECT_TRUE(list[k].isResources);
    EXPECT_FALSE(list[k].Check);
  }
  for (size_t k = 20; k < 25; ++k) {
    // Index 20 is the first downloaded entry, hence Pack1 at k - 19. Its W is 0, so Check is false
    // there and true for Pack2.
    EXPECT_EQ(list[k].levelFile, "Pack" + std::to_string(k - 19));
    EXPECT_FALSE(list[k].isResources);
    EXPECT_EQ(list[k].Check, (k - 20) % 2 == 1);
  }
}

TEST_F(CatalogTest, AnyNonZeroWMeansCheck) {
  // AnalysisJson is called directly here and adds just the entries of its text, so the list holds
  // 3 and no built-in levels. The unknown key X does no harm.
  ASSERT_TRUE(LevelCatalog::AnalysisJson(
      R"({"Levels":[{"W":1,"F":"a"},{"W":0,"F":"b"},{"W":-7,"F":"c","X":"ignored"}]})", false));
  ASSERT_EQ(GameConfig::levelList.size(), 3u);
  EXPECT_TRUE(GameConfig::levelList[0].Check);
  EXPECT_FALSE(GameConfig::levelList[1].Check);
  EXPECT_TRUE(GameConfig::levelList[2].Check);
}

// A list is taken whole or not at all: where a good entry comes before a bad one, the good one is
// not kept either. The built-in 20 remain and the failure is logged.
TEST_F(CatalogTest, MalformedListAddsNothingAndCountsAsMissing) {
  const char* lists[] = {
      "",
      "not json",
      "[]",
      R"({"levels":[]})",
      R"({"Levels":{}})",
      R"({"Levels":[{"W":1,"F":"ok"},{"W":1}]})",
      R"({"Levels":[{"W":1,"F":"ok"},{"F":"x"}]})",
      R"({"Levels":[{"W":"1","F":"x"}]})",
      R"({"Levels":[{"W":1.5,"F":"x"}]})",
      R"({"Levels":[{"W":1,"F":7}]})",
      R"({"Levels":[{"W":1,"F":""}]})",
      R"({"Levels":[{"W":99999999999,"F":"x"}]})",
      R"({"Levels":[1,2]})",
  };
  for (const char* text : lists) {
    SCOPED_TRACE(text);
    RestartRun();
    StartUp();
    // The capture starts after StartUp, so the message must come from the read itself.
    LogCapture log;
    LevelCatalog::Read(std::string_view(text));
    EXPECT_EQ(LevelConfig::total_level, 20);
    EXPECT_EQ(GameConfig::levelList.size(), 20u);
    EXPECT_TRUE(log.contains("AnalysisJson==="));
  }
}

// The second read is ignored; otherwise the total would be 25.
TEST_F(CatalogTest, CatalogueIsReadOncePerRun) {
  LevelCatalog::Read(std::nullopt);
  LevelCatalog::Read(DownloadedList(5));
  EXPECT_EQ(LevelConfig::total_level, 20);
  EXPECT_EQ(GameConfig::levelList.size(), 20u);
}

// Entries are "x|y" in pixels, row by row: index 5 is "182|315". The level page tests compute
// thumbnail positions from the same numbers.
TEST_F(CatalogTest, BaseLayoutIsAFourByFourGrid) {
  ASSERT_EQ(LevelConfig::map.size(), 1u);
  const std::vector<std::string>& page = LevelConfig::map[0];
  ASSERT_EQ(page.size(), 16u);
  const int xs[] = {75, 182, 288, 395};
  const int ys[] = {180, 315, 450, 585};
  for (size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(page[k], std::to_string(xs[k % 4]) + "|" + std::to_string(ys[k / 4]));
  }
}

// Even 0 levels get one page of 16, an exact 16 or 32 adds no spare page, and 17 already needs 32.
TEST_F(CatalogTest, MapLengthIsTheSmallestPageMultipleAndSetOnce) {
  struct Row {
    int total;
    int mapLength;
  };
  const Row rows[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {40, 48}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    LevelConfig::ResetForTests();
    LevelConfig::init();
    LevelConfig::total_level = row.total;
    LevelConfig::SetMapLength();
    EXPECT_EQ(LevelConfig::mapLength, row.mapLength);
    // Added pages are copies of the first, so they all share its grid.
    for (const auto& page : LevelConfig::map) EXPECT_EQ(page, LevelConfig::map[0]);
    // From 17 levels this makes 117, which would need 128, yet the length stays at 32 because it
    // has been set already.
    LevelConfig::total_level = row.total + 100;
    LevelConfig::SetMapLength();
    EXPECT_EQ(LevelConfig::mapLength, row.mapLength);
  }
}

// New pages are copied from the first one. With the layout cleared there is nothing to copy, so
// the length stays 0, the map stays empty and a message is logged.
TEST_F(CatalogTest, MapLengthWithoutALayoutStaysUnset) {
  LevelConfig::map.clear();
  LevelConfig::total_level = 20;
  LogCapture log;
  LevelConfig::SetMapLength();
  LevelConfig::AddToMap(3);
  EXPECT_EQ(LevelConfig::mapLength, 0);
  EXPECT_TRUE(LevelConfig::map.empty());
  EXPECT_TRUE(log.contains("AddToMap===no page==="));
}

// The catalogue holds at most as many levels as the sync service takes in a level string: the
// built-in ones and a downloaded list together. One past it, the list is refused whole (logged)
// and the catalogue keeps the built-in levels.
TEST_F(CatalogTest, ADownloadedListPastTheLevelLimitIsRefused) {
  EXPECT_EQ(LevelCatalog::kMaxLevels, static_cast<int>(orbserver::kMaxLevels))
      << "the game and the sync service agree on the largest level list";
  ASSERT_EQ(LevelCatalog::BuiltInCount(), 20);
  struct Row {
    int downloaded;
    bool taken;
  };
  for (const Row& row : {Row{980, true}, Row{981, false}}) {
    SCOPED_TRACE(row.downloaded);
    RestartRun();
    StartUp();
    const std::string list = DownloadedList(row.downloaded);
    LogCapture log;
    EXPECT_EQ(LevelCatalog::IsLevelList(list), row.taken);
    LevelCatalog::Read(list);
    EXPECT_EQ(LevelConfig::total_level, row.taken ? 1000 : 20);
    EXPECT_EQ(log.contains("level list of " + std::to_string(row.downloaded) + " levels refused"),
              !row.taken);
  }
}

}  // namespace
}  // namespace levels_test
