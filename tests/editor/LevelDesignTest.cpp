// Painting a level: tools, mirrored strokes, undo and redo, each as the file it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "board/LevelFile.h"
#include "editor/LevelDesign.h"

namespace editor_test {
namespace {

using Kind = LevelDesign::Kind;
using Tool = LevelDesign::Tool;

// One edit of the table: a stroke over squares, an undo or a redo.
struct Edit {
  enum Op { Stroke, Undo, Redo } op = Stroke;
  Tool tool{};
  std::vector<std::pair<int, int>> squares{};
  bool mirrorLeftRight = false;
  bool mirrorTopBottom = false;
};

// The board as eight lines of eight squares: '.' plain, '#' hole, '1' / '2' bricks, a letter
// a preset gem on a plain square (a..g colours 1..7, A..G their colour bombs, x y z the bombs),
// ':' for any square not described (plain).
std::string picture(const LevelDesign& d) {
  std::string out;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const CellData& s = d.at(r, c);
      char ch = s.B == -1 ? '#' : s.B == 0 ? '.' : static_cast<char>('0' + s.B);
      if (s.C >= 1 && s.C <= 7) ch = static_cast<char>('a' + s.C - 1);
      if (s.C >= 11 && s.C <= 17) ch = static_cast<char>('A' + s.C - 11);
      if (s.C >= 21 && s.C <= 23) ch = static_cast<char>('x' + s.C - 21);
      out += ch;
    }
    out += '\n';
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<Edit> edits;
  const char* expected;  // picture after the edits
  bool unsaved;
};

class PaintCase : public ::testing::TestWithParam<Case> {};

TEST_P(PaintCase, EditsLeaveTheExpectedFile) {
  const Case& c = GetParam();
  LevelDesign d;
  for (const Edit& e : c.edits) {
    d.mirrorLeftRight = e.mirrorLeftRight;
    d.mirrorTopBottom = e.mirrorTopBottom;
    if (e.op == Edit::Undo) {
      d.undo();
    } else if (e.op == Edit::Redo) {
      d.redo();
    } else {
      d.beginStroke();
      for (const auto& [r, col] : e.squares) d.paint(r, col, e.tool);
      d.endStroke();
    }
  }
  EXPECT_EQ(picture(d), c.expected);
  EXPECT_EQ(d.unsaved(), c.unsaved);
  // The file written is the picture, square for square.
  const auto back = GameConfig::getLevelData(LevelFile::text(d.squares()));
  ASSERT_TRUE(back.has_value());
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ((*back)[static_cast<size_t>(k)].B, d.squares()[static_cast<size_t>(k)].B) << k;
    EXPECT_EQ((*back)[static_cast<size_t>(k)].C, d.squares()[static_cast<size_t>(k)].C) << k;
  }
}

const Tool kHole{Kind::Hole};
const Tool kBrick1{Kind::Brick1};
const Tool kBrick2{Kind::Brick2};
const Tool kSquare{Kind::Square};
const Tool kClear{Kind::Clear};
Tool gem(int code) {
  return {Kind::Gem, code};
}
const Edit kUndo{Edit::Undo};
const Edit kRedo{Edit::Redo};

INSTANTIATE_TEST_SUITE_P(
    Table, PaintCase,
    ::testing::Values(
        Case{"nothing",
             {},
             "........\n........\n........\n........\n"
             "........\n........\n........\n........\n",
             false},
        Case{"drag_of_bricks",
             {{Edit::Stroke, kBrick1, {{0, 0}, {0, 1}, {0, 2}}}, {Edit::Stroke, kBrick2, {{1, 1}}}},
             "111.....\n.2......\n........\n........\n"
             "........\n........\n........\n........\n",
             true},
        Case{"mirrored_both_ways",
             {{Edit::Stroke, kHole, {{0, 0}, {1, 2}}, true, true}},
             "#......#\n..#..#..\n........\n........\n"
             "........\n........\n..#..#..\n#......#\n",
             true},
        Case{"mirrored_left_right_gems",
             {{Edit::Stroke, gem(3), {{2, 1}}, true, false}, {Edit::Stroke, gem(22), {{3, 3}}}},
             "........\n........\n.c....c.\n...y....\n"
             "........\n........\n........\n........\n",
             true},
        Case{"mirrored_top_bottom_colour_bomb",
             {{Edit::Stroke, gem(17), {{1, 5}}, false, true}},
             "........\n.....G..\n........\n........\n"
             "........\n........\n.....G..\n........\n",
             true},
        // A gem keeps its brick, a brick keeps its gem, clearing takes both.
        Case{"layers",
             {{Edit::Stroke, kBrick2, {{0, 0}, {0, 1}}},
              {Edit::Stroke, gem(1), {{0, 0}, {0, 2}}},
              {Edit::Stroke, kClear, {{0, 1}}},
              {Edit::Stroke, kSquare, {{0, 0}}}},
             "a.a.....\n........\n........\n........\n"
             "........\n........\n........\n........\n",
             true},
        // A whole drag is one step back.
        Case{"undo_a_stroke",
             {{Edit::Stroke, kBrick1, {{0, 0}}},
              {Edit::Stroke, kHole, {{1, 0}, {1, 1}, {1, 2}}},
              kUndo},
             "1.......\n........\n........\n........\n"
             "........\n........\n........\n........\n",
             true},
        Case{"undo_all_is_saved",
             {{Edit::Stroke, kBrick1, {{0, 0}}},
              {Edit::Stroke, kHole, {{0, 0}}},
              kUndo,
              kUndo,
              kUndo},
             "........\n........\n........\n........\n"
             "........\n........\n........\n........\n",
             false},
        Case{"undo_redo",
             {{Edit::Stroke, kBrick1, {{0, 0}}},
              {Edit::Stroke, kHole, {{0, 1}}},
              kUndo,
              kUndo,
              kRedo},
             "1.......\n........\n........\n........\n"
             "........\n........\n........\n........\n",
             true},
        // A square painted back and forth in one drag is undone to what it was before it.
        Case{"repainted_in_one_stroke",
             {{Edit::Stroke, kBrick1, {{4, 4}}},
              {Edit::Stroke, kHole, {{4, 4}, {4, 5}, {4, 4}}},
              kUndo},
             "........\n........\n........\n........\n"
             "....1...\n........\n........\n........\n",
             true},
        // A new stroke after an undo drops what could be redone.
        Case{"new_stroke_drops_redo",
             {{Edit::Stroke, kBrick1, {{0, 0}}}, kUndo, {Edit::Stroke, kBrick2, {{0, 7}}}, kRedo},
             ".......2\n........\n........\n........\n"
             "........\n........\n........\n........\n",
             true},
        // A stroke that changes nothing is no step: undo takes back the one before.
        Case{"no_op_stroke",
             {{Edit::Stroke, kBrick1, {{0, 0}}}, {Edit::Stroke, kBrick1, {{0, 0}}}, kUndo},
             "........\n........\n........\n........\n"
             "........\n........\n........\n........\n",
             false},
        // Off the board is nothing.
        Case{"off_board",
             {{Edit::Stroke, kHole, {{-1, 0}, {8, 8}, {0, 8}}}},
             "........\n........\n........\n........\n"
             "........\n........\n........\n........\n",
             false}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(LevelDesignTest, SavedStateFollowsUndoAndRedo) {
  LevelDesign d;
  d.paint(0, 0, kBrick1);
  d.markSaved();
  EXPECT_FALSE(d.unsaved());
  d.undo();
  EXPECT_TRUE(d.unsaved());
  d.redo();
  EXPECT_FALSE(d.unsaved());
  d.reset(std::vector<CellData>(64, CellData(1, -1)));
  EXPECT_FALSE(d.unsaved());
  EXPECT_FALSE(d.canUndo());
  EXPECT_FALSE(d.canRedo());
}

}  // namespace
}  // namespace editor_test
