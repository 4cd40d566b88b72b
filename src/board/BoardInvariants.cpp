#include "board/BoardInvariants.h"

#include <cmath>
#include <set>

#include "board/MainPage.h"
#include "display/Sprite.h"
#include "scene/core/Node.h"

std::vector<std::string> BoardInvariants::check(const MainPage& page) {
  std::vector<std::string> broken;
  const MainPage::Board& b = page.board;
  std::set<const Cell*> inGrid;
  for (int r = 0; r < b.m_rows_number; ++r) {
    for (int c = 0; c < b.m_cols_number; ++c) {
      const FieldIndex F(r, c);
      const Cell* g = b.cellAt(F).get();
      // A gem being destroyed may still be in the grid; it is skipped here and in the field pass
      // below.
      if (!g || g->destroying()) continue;
      const std::string at = std::to_string(r) + "," + std::to_string(c);
      if (b.isEmptyBack(F)) broken.push_back("a gem rests in the hole at " + at);
      // The insert fails for a gem already seen, so the square reported is the later one in row
      // order.
      if (!inGrid.insert(g).second) broken.push_back("a gem is in two squares, one at " + at);
      const auto p = b.getPointFromIndex(F);
      // Half a unit of drift is allowed on each axis: for a centre at 100, 100.4 passes and 100.6
      // is reported.
      if (std::fabs(g->x() - static_cast<float>(p.x)) > 0.5f ||
          std::fabs(g->y() - static_cast<float>(p.y)) > 0.5f)
        broken.push_back("the gem at " + at + " stands at " + std::to_string(g->x()) + "," +
                         std::to_string(g->y()));
    }
  }
  if (const Sprite* field = page.GameField.get()) {
    const scene::Node& n = field->node();
    for (size_t i = 0; i < n.childCount(); ++i) {
      const scene::Node* child = n.child(i);
      const Cell* g = child ? child->getComponent<Cell>() : nullptr;
      if (g && !g->destroying() && !inGrid.count(g))
        broken.push_back("gem " + child->name() + " is on the field but in no square");
    }
  }
  if (b.m_curr_backs_detonations > b.m_backs_detonations_num)
    broken.push_back("brick hits made " + std::to_string(b.m_curr_backs_detonations) +
                     " exceed those needed " + std::to_string(b.m_backs_detonations_num));
  return broken;
}
