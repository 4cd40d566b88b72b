// A board followed frame by frame by a renderer that repaints only the damage and leaves out
// what an opaque picture covers must show the very pixels of a plain whole repaint (every
// drawable over black) of the same frame: a swap, its explosions and falls, and the hint.
#include <gtest/gtest.h>

#include "board/BoardScene.h"
#include "board/MainPage.h"
#include "scene/render/RenderOffscreen.h"
#include "support/Screenshots.h"

namespace {

using mainpage_test::BoardScene;

int differingPixels(const scene::OffscreenRenderer& a, const scene::OffscreenRenderer& b) {
  int diff = 0;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 480; ++x) {
      const auto p = a.pixel(x, y), q = b.pixel(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) ++diff;
    }
  return diff;
}

TEST_F(BoardScene, DamageRepaintsMatchAPlainWholeRepaint) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  scene::OffscreenRenderer fast({480, 800});
  scene::OffscreenRenderer plain({480, 800});
  ASSERT_TRUE(fast.ok() && plain.ok());
  plain.setPartialRedraw(false);
  plain.setPlainPaint(true);
  fast.draw(hw.world());

  int compared = 0, partial = 0;
  auto compare = [&](const char* when) {
    fast.drawIfChanged(hw.world());
    if (fast.lastWasPartial() && !fast.lastDamage().empty()) ++partial;
    plain.draw(hw.world());
    ASSERT_EQ(differingPixels(fast, plain), 0) << when << ", frame " << hw.world().frameCount();
    ++compared;
  };
  ASSERT_FALSE(page->board.m_possible_moves.empty());
  dragFirstMove(page->board);
  // The swap, its lines going off and the gems falling, every third frame.
  for (int i = 0; i < 90; ++i) {
    hw.step(1, kFrame);
    if (i % 3 == 0) compare("after the swap");
  }
  // The hint shows after a while without a move, and pulses.
  hw.run(13.0);
  for (int i = 0; i < 30; ++i) {
    hw.step(1, kFrame);
    if (i % 3 == 0) compare("the hint");
  }
  EXPECT_TRUE(fast.savePng(testsupport::shotPath("board_damage_repaint.png")));
  EXPECT_GE(compared, 40);
  // The damage path was taken, with something to repaint, not a whole repaint every time.
  EXPECT_GE(partial, 20);
}

}  // namespace
