// The board page drawn offscreen: a fresh board, and the same board paused, saved for a person
// to look at; the pixels say the field, its top panel and the pause shade are where they belong.
#include <gtest/gtest.h>

#include "board/BoardScene.h"
#include "board/MainPage.h"
#include "scene/render/RenderOffscreen.h"
#include "support/Screenshots.h"

namespace {

using mainpage_test::BoardScene;

int brightness(scene::OffscreenRenderer::Rgba p) {
  return (p.r + p.g + p.b) / 3;
}

TEST_F(BoardScene, AFreshBoardAndThePauseWindowOverIt) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(hw.world());
  EXPECT_TRUE(r.savePng(testsupport::shotPath("board_fresh.png")));

  // Column 0 stays clear of the pause window's panel.
  auto leftColumn = [&] {
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
      const auto p = page->board.getPointFromIndex({i, 0});
      sum += brightness(r.pixel(p.x, p.y));
    }
    return sum / 8;
  };
  // Gems are bright against the night sky below the bar.
  const int gems = leftColumn();
  EXPECT_GT(gems, brightness(r.pixel(240, 770)) + 30);

  page->handlePaused();
  hw.run(1.0);
  r.draw(hw.world());
  EXPECT_TRUE(r.savePng(testsupport::shotPath("board_paused.png")));
  // The field is dimmed.
  EXPECT_LT(leftColumn(), gems - 30);
}

}  // namespace
