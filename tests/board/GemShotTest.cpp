// Every gem type on bricks, with a selected, a hinted, an exploding and a converted gem, drawn
// offscreen and saved for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/GemScene.h"
#include "board/destrScript.h"
#include "scene/render/RenderOffscreen.h"
#include "support/Screenshots.h"

using gems_test::GemScene;

namespace {

float colX(int j) {
  return static_cast<float>(GameConfig::FIELD_OFFSET_X + j * GameConfig::CELL_SIZE);
}
float rowY(int i) {
  return static_cast<float>(GameConfig::FIELD_OFFSET_Y + i * GameConfig::CELL_SIZE);
}

int distance(scene::OffscreenRenderer::Rgba a, scene::OffscreenRenderer::Rgba b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(GemShot, AllTypesSelectedHintedAndExplodingOnBricks) {
  GemScene s;
  scene::Node* bg = s.w.createNode("background", s.field);
  bg->setLocalPosition({0, 0, 1});
  bg->addDrawable().setSize({4.8f, 8});
  bg->drawable()->setColor({0.12f, 0.1f, 0.22f, 1});
  bg->drawable()->setOrderInLayer(-1);

  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 8; ++j) {
      scene::Node* b =
          s.w.instantiate(prefabs::kBackLookLinks[static_cast<size_t>((i + j) % 3)], s.field);
      ASSERT_NE(b, nullptr);
      b->setPosition({(colX(j) - 240) / 100, (400 - rowY(i)) / 100, 0});
    }
  for (int k = 0; k < 7; ++k) {
    ASSERT_NE(s.gem(k + 1, colX(k), rowY(0)), nullptr);
    ASSERT_NE(s.gem(k + 11, colX(k), rowY(1)), nullptr);
  }
  s.gem(21, colX(0), rowY(2));
  s.gem(22, colX(1), rowY(2));
  s.gem(23, colX(2), rowY(2));
  s.gem(4, colX(3), rowY(2))->select();
  s.gem(5, colX(4), rowY(2))->hint();
  Cell* paused = s.gem(6, colX(5), rowY(2));
  paused->select();
  Cell* boom = s.gem(2, colX(6), rowY(2));
  boom->detonate(1);
  Cell* convert = s.gem(3, colX(7), rowY(2));
  convert->survive(GameConfig::BOMB);
  convert->detonate(1);
  // Row 3: a swap half-way to the right; row 4 left plain for comparison.
  Cell* mover = s.gem(7, colX(0), rowY(3));
  mover->move(GameConfig::RIGHT, false);

  for (int t = 0; t < 4; ++t) {
    s.hw.step(1, GemScene::kTick);
    for (Cell* c : {boom, convert, mover}) c->enterFrame();
  }
  paused->pauseSelection();
  s.hw.step(1, GemScene::kTick);
  ASSERT_TRUE(boom->m_destr);
  EXPECT_EQ(boom->m_destr->currentFrame, 3);

  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(s.w);
  const std::string path = testsupport::shotPath("gems_all_types.png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("gem picture: %s\n", path.c_str());

  // Each gem covers its brick's centre; a plain brick of row 4 shows through elsewhere.
  const auto plain = r.pixel(static_cast<int>(colX(3)), static_cast<int>(rowY(4)));
  for (int k = 0; k < 7; ++k) {
    EXPECT_GT(distance(r.pixel(static_cast<int>(colX(k)), static_cast<int>(rowY(0))), plain), 40)
        << "colour " << k + 1;
  }
  // Seven colours are seven different colours.
  for (int a = 0; a < 7; ++a)
    for (int b = a + 1; b < 7; ++b)
      EXPECT_GT(distance(r.pixel(static_cast<int>(colX(a)), static_cast<int>(rowY(0))),
                         r.pixel(static_cast<int>(colX(b)), static_cast<int>(rowY(0)))),
                30)
          << a + 1 << " vs " << b + 1;
}

}  // namespace
