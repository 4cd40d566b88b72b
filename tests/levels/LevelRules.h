#pragma once

// What makes a level file readable and playable, shared by the built-in levels and the
// levels the reference server ships.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "scene/formats/Xml.h"

namespace level_rules {

constexpr int N = GameConfig::FIELD_ROWS;
static_assert(GameConfig::FIELD_ROWS == GameConfig::FIELD_COLUMNS);

struct Square {
  int b = 0;
  int c = 0;
};
using Layout = std::array<std::array<Square, N>, N>;

inline bool ValidCellType(int c) {
  return c == GameConfig::EMPTY || (c >= GameConfig::CELL1 && c <= GameConfig::CELL7) ||
         (c >= GameConfig::CELL1_BOMB && c <= GameConfig::CELL7_BOMB) ||
         (c >= GameConfig::BOMB && c <= GameConfig::BOMB_4X);
}

inline const Square& At(const Layout& l, int i, int j) {
  return l[static_cast<size_t>(i)][static_cast<size_t>(j)];
}

// Squares in a straight run through (i, j) that are not holes.
inline int RunLength(const Layout& l, int i, int j, int di, int dj) {
  int k = 1;
  for (int s : {1, -1}) {
    for (int a = i + s * di, b = j + s * dj;
         a >= 0 && a < N && b >= 0 && b < N && At(l, a, b).b >= 0; a += s * di, b += s * dj) {
      ++k;
    }
  }
  return k;
}

// Reads a layout as the board does: the first 64 cells/cl in row-major order.
inline std::optional<Layout> ReadLayout(const std::string& text) {
  const scene::XmlDocument doc = scene::XmlDocument::parse(text);
  if (!doc.ok()) {
    ADD_FAILURE() << doc.error();
    return std::nullopt;
  }
  const std::vector<scene::XmlNode> cells = doc.select("cells/cl");
  if (cells.size() < static_cast<size_t>(N * N)) {
    ADD_FAILURE() << cells.size() << " cl elements";
    return std::nullopt;
  }
  Layout l{};
  for (int k = 0; k < N * N; ++k) {
    const auto b = cells[static_cast<size_t>(k)].intAttribute("b");
    const auto c = cells[static_cast<size_t>(k)].intAttribute("c");
    if (!b || !c) {
      ADD_FAILURE() << "cl " << k << " lacks an integer b or c";
      return std::nullopt;
    }
    l[static_cast<size_t>(k / N)][static_cast<size_t>(k % N)] = {*b, *c};
  }
  return l;
}

// Checks the playability rules and returns the level's brick hits.
inline int ExpectPlayable(const Layout& l) {
  int total = 0;
  int squares = 0;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      const Square& s = At(l, i, j);
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      EXPECT_TRUE(s.b >= -1 && s.b <= 2) << s.b;
      EXPECT_TRUE(ValidCellType(s.c)) << s.c;
      if (s.b < 0) {
        EXPECT_EQ(s.c, GameConfig::EMPTY) << "a preset gem on a hole";
        continue;
      }
      ++squares;
      total += s.b;
      // A brick must be reachable by a line of three, across or down.
      if (s.b > 0) {
        EXPECT_TRUE(RunLength(l, i, j, 0, 1) >= 3 || RunLength(l, i, j, 1, 0) >= 3);
      }
      // Presets never start the level with a line of three.
      if (s.c != GameConfig::EMPTY && j + 2 < N) {
        EXPECT_FALSE(At(l, i, j + 1).c == s.c && At(l, i, j + 2).c == s.c);
      }
      if (s.c != GameConfig::EMPTY && i + 2 < N) {
        EXPECT_FALSE(At(l, i + 1, j).c == s.c && At(l, i + 2, j).c == s.c);
      }
    }
  }
  EXPECT_GT(total, 0) << "a level without bricks completes at once";
  EXPECT_GE(squares, 40) << "room for the random fill to find three swaps";
  return total;
}

}  // namespace level_rules
