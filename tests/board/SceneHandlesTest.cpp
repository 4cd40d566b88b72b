#include <gtest/gtest.h>

#include "board/Back.h"
#include "board/BoardModel.h"
#include "board/Cell.h"
#include "board/CellRules.h"
#include "scene/core/Component.h"
#include "scene/core/Object.h"
#include "scene/host/TestDriver.h"

namespace {

using ProbeBoard = BoardModel<scene::Ref<Cell>, scene::Ref<Back>>;

// The board page's grids hold weak scene handles: a destroyed gem leaves an empty square, never a
// dangling entry, and a line stops there.
TEST(BoardSceneHandles, ADestroyedGemEmptiesItsSquare) {
  scene::HeadlessWorld hw;
  ProbeBoard m;
  ProbeBoard::initArys(m.m_cells, m.m_rows_number, m.m_cols_number);
  ProbeBoard::initArys(m.m_backs, m.m_rows_number, m.m_cols_number);
  scene::Node* field = hw.world().createNode("GameField");
  scene::Node* doomed = nullptr;
  for (int c = 0; c < 3; ++c) {
    scene::Node* n = hw.world().createNode("3_" + std::to_string(c), field);
    Cell* g = n->addComponent<Cell>();
    g->m_type = 5;
    ProbeBoard::Set2AryCell(m.m_cells, 3, c, g);
    ProbeBoard::Set2AryBack(m.m_backs, 3, c, n->addComponent<Back>());
    if (c == 1) doomed = n;
  }
  ASSERT_EQ(m.getHorizMatches({3, 0}, false, 0)->size(), 3u);

  doomed->destroy();
  hw.step();
  EXPECT_TRUE(m.isEmptyCell({3, 1}));
  EXPECT_TRUE(m.isEmptyBack({3, 1}));
  EXPECT_EQ(m.getHorizMatches({3, 0}, false, 0)->size(), 1u);
  EXPECT_FALSE(m.isCorrectMove(Move({3, 0}, {3, 1})));
}

}  // namespace
