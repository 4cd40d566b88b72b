// The sample content the server ships is something the game can read and play.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameDataFixture.h"
#include "levels/LevelCatalog.h"
#include "levels/LevelRules.h"
#include "scene/formats/Xml.h"
#include "scene/storage/Files.h"
#include "server/ServerTestSupport.h"

namespace server_test {
namespace {

using namespace level_rules;

int Hits(const Layout& l) {
  int total = 0;
  for (const auto& row : l)
    for (const Square& s : row) total += s.b > 0 ? s.b : 0;
  return total;
}

class SampleContentTest : public data_test::GameDataTest {};

TEST_F(SampleContentTest, TheGameReadsTheListAndEveryLevelIsPlayable) {
  const std::filesystem::path folder = sampleContent() / "GameConfig/Vantacrest";
  const std::string list = readFile(folder / "levels.txt");
  GameConfig::init();
  ASSERT_TRUE(LevelCatalog::AnalysisJson(list, false));
  ASSERT_GE(GameConfig::levelList.size(), 1u);
  // The list is newer than the version a game starts with, and newer than the pack of five.
  EXPECT_GE(nlohmann::json::parse(list).value("Version", 0), 3);
  // Levels 21 to 40, in order, after the twenty built-in ones.
  ASSERT_EQ(GameConfig::levelList.size(), 20u);
  for (size_t k = 0; k < GameConfig::levelList.size(); ++k)
    EXPECT_EQ(GameConfig::levelList[k].levelFile, "Level" + std::to_string(k + 21));

  const auto builtIn = scene::readResourceText("Level20.txt");
  ASSERT_TRUE(builtIn);
  const auto last = ReadLayout(*builtIn);
  ASSERT_TRUE(last);
  int previousHits = Hits(*last);

  for (const LevelUO& entry : GameConfig::levelList) {
    SCOPED_TRACE(entry.levelFile);
    EXPECT_TRUE(entry.Check) << "downloaded when not cached";
    const auto layout = ReadLayout(readFile(folder / (entry.levelFile + ".txt")));
    ASSERT_TRUE(layout) << "64 cl elements with integer b and c";
    const Layout& l = *layout;
    ExpectPlayable(l);
    // The extra levels carry on from the built-in ones: never fewer hits than the one before.
    EXPECT_GE(Hits(l), previousHits);
    previousHits = Hits(l);
  }
}

}  // namespace
}  // namespace server_test
