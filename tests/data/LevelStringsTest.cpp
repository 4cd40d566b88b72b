// The level star and score strings: acceptance, the lists they give and the unlock they imply.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

// Builds a string of zeros with the given last value: Pieces(3, 7) is "0|0|7". A count of 0 gives
// an empty string.
std::string Pieces(int count, int lastValue) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    if (k > 0) s += "|";
    s += std::to_string(k == count - 1 ? lastValue : 0);
  }
  return s;
}

// One string and what reading it must give. An unlock of -1 means the level was left alone, since
// the test sets it to -1 before each read.
struct StringRow {
  std::optional<std::string> text;
  bool accepted;
  size_t length;     // of the list when accepted
  int unlock;        // unlock_level right after reading (before the start-up rule)
  int impliedLevel;  // GetUnlockLevel
};

TEST_F(GameDataTest, LevelStringAcceptanceAndUnlockTable) {
  // Six pieces are accepted and five are not. A short list is filled up to 20 entries, while 25
  // pieces stay 25. The unlocked level is one past the last piece above zero: "5|0|0|0|0|7" ends
  // at level 6 and gives 7. Negative values do not count as progress. One empty, spaced,
  // fractional or too large piece refuses the whole string.
  const StringRow rows[] = {
      {"3|2|0|0|0|0", true, 20, 3, 3},
      {"0|0|0|0|0|0", true, 20, -1, -1},
      {"-4|0|0|0|0|0", true, 20, -1, -1},
      {"5|0|0|0|0|7", true, 20, 7, 7},
      {Pieces(25, 1), true, 25, 26, 26},
      {"1|1|1|1|1", false, 0, -1, 6},  // too short, but still implies a level
      {"0|0|4", false, 0, -1, 4},
      {"", false, 0, -1, -1},
      {std::nullopt, false, 0, -1, -1},
      {"1|2|x|0|0|0", false, 0, -1, -1},
      {"1|2||0|0|0", false, 0, -1, -1},
      {"1|2|3|0|0|0|", false, 0, -1, -1},
      {" 1|0|0|0|0|0", false, 0, -1, -1},
      {"1.5|0|0|0|0|0", false, 0, -1, -1},
      {"99999999999|0|0|0|0|0", false, 0, -1, -1},
  };
  // No row contains an 8, so a list that was cleared, padded or partly filled cannot be mistaken
  // for an untouched one.
  const std::vector<int> held(20, 8);
  for (const StringRow& row : rows) {
    SCOPED_TRACE(row.text ? "\"" + *row.text + "\"" : "null");
    for (const char* type : {"star", "score"}) {
      std::vector<int>& list =
          std::string(type) == "star" ? GameData::levelStarAry : GameData::levelScoreAry;
      list = held;
      // Reset for each type, so the level found by the star pass cannot carry over into the score
      // pass.
      LevelConfig::unlock_level = -1;
      GameData::InitLevelAry(row.text, type);
      if (row.accepted) {
        ASSERT_EQ(list.size(), row.length);
        // Written back with the list's length, the string comes out as read, padded with zeros.
        std::string padded = *row.text;
        // The bars plus one are the pieces already present. For six pieces and a list of 20,
        // fourteen zeros are added.
        for (size_t k = static_cast<size_t>(std::count(padded.begin(), padded.end(), '|')) + 1;
             k < row.length; ++k) {
          padded += "|0";
        }
        // LevelString writes as many entries as the catalogue holds, so the size is set to the
        // list's length for this one call. It goes back to 0 so that the next read does not see
        // it.
        LevelConfig::total_level = static_cast<int>(row.length);
        EXPECT_EQ(GameData::LevelString(list), padded);
        LevelConfig::total_level = 0;
      } else {
        // A refused string must leave the list exactly as it was, even if its first pieces were
        // good numbers.
        EXPECT_EQ(list, held);
      }
      EXPECT_EQ(LevelConfig::unlock_level, row.unlock);
    }
    // GetUnlockLevel has no minimum length: "1|1|1|1|1" gives 6 although it is refused as a list.
    EXPECT_EQ(GameData::GetUnlockLevel(row.text), row.impliedLevel);
  }
}

TEST_F(GameDataTest, AcceptedStringFillsItsPiecesInOrder) {
  GameData::InitLevelAry("950|730|0|0|0|12", "score");
  std::vector<int> expected(20, 0);
  expected[0] = 950;
  expected[1] = 730;
  expected[5] = 12;
  EXPECT_EQ(GameData::levelScoreAry, expected);
  GameData::levelStarAry = {1};
  // The string is a good one, so only the unknown type can be the reason that the star list stays
  // as it is.
  GameData::InitLevelAry("1|1|1|1|1|1", "other");
  EXPECT_EQ(GameData::levelStarAry, std::vector<int>{1});
}

TEST_F(GameDataTest, LevelStringHoldsExactlyTheCatalogueSize) {
  LevelConfig::total_level = 6;
  // Entries beyond the catalogue are cut off, and a short list is filled with zeros up to the
  // catalogue's size.
  EXPECT_EQ(GameData::LevelString({950, 730, 0, 0, 0, 0, 5, 5}), "950|730|0|0|0|0");
  EXPECT_EQ(GameData::LevelString({950, 730}), "950|730|0|0|0|0");
  // Before the catalogue is read the held list is written, so progress is never wiped.
  LevelConfig::total_level = 0;
  EXPECT_EQ(GameData::LevelString({1, 2, 3}), "1|2|3");
}

TEST_F(GameDataTest, LoadGameDataStoresAcceptedStringsAndAppliesTheUnlockRule) {
  // The catalogue and the settings are read first, as on a real launch.
  StartUp();
  LogCapture log;
  GameData::LoadGameData(0, "score", "0|0|0|0|0|0|900");
  EXPECT_EQ(prefs.getString("levelScoreString"), "0|0|0|0|0|0|900");
  // Levels count from 1, so level 7 is the seventh piece. It is the last one above zero, which
  // unlocks level 8 and makes it current.
  EXPECT_EQ(GameData::getScoreOflevel(7), 900);
  EXPECT_EQ(LevelConfig::unlock_level, 8);
  EXPECT_EQ(LevelConfig::current_level, 8);

  // Two pieces are too few: the problem is logged and nothing is stored under the star key.
  GameData::LoadGameData(0, "star", "1|1");
  EXPECT_TRUE(log.contains("LoadGameData=star=Format eror"));
  EXPECT_FALSE(prefs.hasKey("levelStarString"));
  // A piece that is not a number keeps the earlier stored string in place, and the score format
  // message does not appear.
  GameData::LoadGameData(0, "score", "1|x|0|0|0|0");
  EXPECT_EQ(prefs.getString("levelScoreString"), "0|0|0|0|0|0|900");
  EXPECT_FALSE(log.contains("LoadGameData=score=Format eror"));
}

TEST_F(GameDataTest, LoadGameDataOnAFreshRunStartsAtLevelOne) {
  // Without progress the string implies no level, so the start-up rule brings both levels up to 1.
  // The previous level keeps its start value of -1.
  GameData::LoadGameData(0, "star", "0|0|0|0|0|0");
  EXPECT_EQ(LevelConfig::unlock_level, 1);
  EXPECT_EQ(LevelConfig::current_level, 1);
  EXPECT_EQ(LevelConfig::before_level, -1);
}

TEST_F(GameDataTest, ReInitPadsOnlyListsThatExist) {
  // The score list grows from 20 to 33 entries and keeps its old values. The star list was never
  // filled and stays empty, so it does not turn into a list of zeros.
  LevelConfig::total_level = 33;
  GameData::levelScoreAry = std::vector<int>(20, 1);
  GameData::ReInitLevelScoreAry();
  GameData::ReInitLevelStarAry();
  EXPECT_EQ(GameData::levelScoreAry.size(), 33u);
  EXPECT_EQ(GameData::levelScoreAry[32], 0);
  EXPECT_EQ(GameData::levelScoreAry[19], 1);
  EXPECT_TRUE(GameData::levelStarAry.empty());
}

}  // namespace
}  // namespace data_test
