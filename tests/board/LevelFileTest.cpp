// Level files opened and saved by the editor: the shipped ones come back byte for byte, and
// what is not a level is refused without touching anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "board/LevelFile.h"
#include "levels/LevelCatalog.h"
#include "scene/storage/Files.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("orbelle-levelfile-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Every level the game ships: the built-in twenty and the server's pack.
std::vector<fs::path> shippedLevels() {
  std::vector<fs::path> out;
  for (int n = 1; n <= 20; ++n)
    out.push_back(fs::path(ORBELLE_SOURCE_DIR) / "resources" /
                  ("Level" + std::to_string(n) + ".txt"));
  for (int n = 21; n <= 40; ++n)
    out.push_back(fs::path(ORBELLE_SOURCE_DIR) / "tools/server/content/GameConfig/Vantacrest" /
                  ("Level" + std::to_string(n) + ".txt"));
  return out;
}

TEST(LevelFileTest, EveryShippedLevelOpensAndSavesAsTheSameFile) {
  const fs::path dir = scratch("roundtrip");
  const std::vector<fs::path> levels = shippedLevels();
  ASSERT_EQ(levels.size(), 40u);
  for (const fs::path& level : levels) {
    SCOPED_TRACE(level.string());
    std::string why;
    const auto squares = LevelFile::open(level.string(), &why);
    ASSERT_TRUE(squares.has_value()) << why;
    const fs::path out = dir / level.filename();
    ASSERT_TRUE(LevelFile::save(out.string(), *squares, &why)) << why;
    EXPECT_EQ(scene::readText(out.string()), scene::readText(level.string()));
    const auto again = GameConfig::getLevelData(*scene::readText(out.string()));
    ASSERT_TRUE(again.has_value());
    for (size_t k = 0; k < 64; ++k) {
      EXPECT_EQ((*again)[k].B, (*squares)[k].B);
      EXPECT_EQ((*again)[k].C, (*squares)[k].C);
    }
  }
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(LevelFileTest, WhatIsNotALevelOpensWithAReasonAndStaysAsItWas) {
  const fs::path dir = scratch("bad");
  struct Bad {
    const char* name;
    std::string text;
    const char* reason;  // part of the message
  } cases[] = {
      {"pic.txt", std::string("\x89PNG\r\n\x1a\n", 8), "not a level file"},
      {"short.txt", "<cells><cl b=\"0\" c=\"-1\"/></cells>", "only 1 cl elements"},
      {"word.txt",
       "<cells>" + repeat("<cl b=\"0\" c=\"-1\"/>", 40) + "<cl b=\"x\" c=\"1\"/>" +
           repeat("<cl b=\"0\" c=\"-1\"/>", 23) + "</cells>",
       "cl 40 has no integer b and c"},
      {"huge.txt", std::string(LevelFile::kReadCap + 1, ' '), "too large"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.name);
    const fs::path p = dir / b.name;
    ASSERT_TRUE(scene::writeText(p.string(), b.text));
    std::string why;
    EXPECT_FALSE(LevelFile::open(p.string(), &why).has_value());
    EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    EXPECT_EQ(scene::readText(p.string(), 2 * LevelFile::kReadCap), b.text);
  }
  std::string why;
  EXPECT_FALSE(LevelFile::open((dir / "missing.txt").string(), &why).has_value());
  EXPECT_EQ(why, "no such file");
}

TEST(LevelFileTest, ASaveThatCannotBeWrittenSaysSoAndLeavesNoFile) {
  const fs::path dir = scratch("unwritable");
  std::string why;
  const std::vector<CellData> squares(64, CellData(0, -1));
  EXPECT_FALSE(LevelFile::save((dir / "no" / "such" / "Level1.txt").string(), squares, &why));
  EXPECT_NE(why.find("cannot write"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace editor_test
