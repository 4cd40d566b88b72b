// Every level shipped with the game is a readable, playable layout.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameDataFixture.h"
#include "levels/LevelCatalog.h"
#include "levels/LevelRules.h"
#include "scene/formats/Xml.h"
#include "scene/storage/Files.h"

namespace levels_test {
namespace {

using namespace level_rules;

class BuiltInLevelsTest : public data_test::GameDataTest {};

TEST_F(BuiltInLevelsTest, EveryCatalogueEntryShipsAWellFormedPlayableLayout) {
  GameConfig::init();
  LevelCatalog::Read(std::nullopt);
  ASSERT_EQ(GameConfig::levelList.size(), 20u);
  std::vector<int> hits;
  for (const LevelUO& entry : GameConfig::levelList) {
    SCOPED_TRACE(entry.levelFile);
    const std::optional<std::string> text = scene::readResourceText(entry.levelFile + ".txt");
    ASSERT_TRUE(text.has_value());
    const std::optional<Layout> layout = ReadLayout(*text);
    ASSERT_TRUE(layout.has_value());
    const int total = ExpectPlayable(*layout);
    hits.push_back(total);
  }
  // The levels get harder: never fewer hits than the level before.
  for (size_t k = 1; k < hits.size(); ++k) EXPECT_GE(hits[k], hits[k - 1]) << "Level" << k + 1;
  EXPECT_EQ(std::set<int>(hits.begin(), hits.end()).size() > 10, true);
}

}  // namespace
}  // namespace levels_test
