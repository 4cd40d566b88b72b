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
#include "scene/Files.h"
#include "scene/Xml.h"
#include "server/ServerTestSupport.h"

namespace server_test {
namespace {

constexpr int N = 8;

struct Square {
  int b = 0;
  int c = 0;
};
using Layout = std::vector<Square>;  // row-major, N * N

bool ValidCellType(int c) {
  return c == GameConfig::EMPTY || (c >= GameConfig::CELL1 && c <= GameConfig::CELL7) ||
         (c >= GameConfig::CELL1_BOMB && c <= GameConfig::CELL7_BOMB) ||
         (c >= GameConfig::BOMB && c <= GameConfig::BOMB_4X);
}

std::optional<Layout> ReadLayout(const std::string& text) {
  const scene::XmlDocument doc = scene::XmlDocument::parse(text);
  if (!doc.ok()) return std::nullopt;
  const auto cells = doc.select("cells/cl");
  if (cells.size() != static_cast<std::size_t>(N * N)) return std::nullopt;
  Layout l;
  for (const auto& cell : cells) {
    const auto b = cell.intAttribute("b");
    const auto c = cell.intAttribute("c");
    if (!b || !c) return std::nullopt;
    l.push_back({*b, *c});
  }
  return l;
}

const Square& At(const Layout& l, int i, int j) {
  return l[static_cast<std::size_t>(i * N + j)];
}

// Non-hole squares in a straight run through (i, j).
int RunLength(const Layout& l, int i, int j, int di, int dj) {
  int k = 1;
  for (int s : {1, -1}) {
    for (int a = i + s * di, b = j + s * dj;
         a >= 0 && a < N && b >= 0 && b < N && At(l, a, b).b >= 0; a += s * di, b += s * dj) {
      ++k;
    }
  }
  return k;
}

int Hits(const Layout& l) {
  int total = 0;
  for (const Square& s : l) total += s.b > 0 ? s.b : 0;
  return total;
}

class SampleContentTest : public data_test::GameDataTest {};

TEST_F(SampleContentTest, TheGameReadsTheListAndEveryLevelIsPlayable) {
  const std::filesystem::path folder = sampleContent() / "GameConfig/Vantacrest";
  const std::string list = readFile(folder / "levels.txt");
  GameConfig::init();
  ASSERT_TRUE(LevelCatalog::AnalysisJson(list, false));
  ASSERT_GE(GameConfig::levelList.size(), 1u);
  // The list is newer than the version a game starts with.
  EXPECT_GE(nlohmann::json::parse(list).value("Version", 0), 2);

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
    int squares = 0;
    for (int i = 0; i < N; ++i) {
      for (int j = 0; j < N; ++j) {
        SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
        const Square& s = At(l, i, j);
        EXPECT_TRUE(s.b >= -1 && s.b <= 2) << s.b;
        EXPECT_TRUE(ValidCellType(s.c)) << s.c;
        if (s.b < 0) {
          EXPECT_EQ(s.c, GameConfig::EMPTY) << "a preset gem on a hole";
          continue;
        }
        ++squares;
        if (s.b > 0) {
          EXPECT_TRUE(RunLength(l, i, j, 0, 1) >= 3 || RunLength(l, i, j, 1, 0) >= 3);
        }
        if (s.c != GameConfig::EMPTY && j + 2 < N) {
          EXPECT_FALSE(At(l, i, j + 1).c == s.c && At(l, i, j + 2).c == s.c);
        }
        if (s.c != GameConfig::EMPTY && i + 2 < N) {
          EXPECT_FALSE(At(l, i + 1, j).c == s.c && At(l, i + 2, j).c == s.c);
        }
      }
    }
    EXPECT_GE(squares, 40);
    // The extra levels carry on from the built-in ones: never fewer hits than the one before.
    EXPECT_GE(Hits(l), previousHits);
    previousHits = Hits(l);
  }
}

}  // namespace
}  // namespace server_test
