// The bomb blast: sixteen sheet cells, bottom row first, at least 0.03 s apart, then gone.
#include <gtest/gtest.h>

#include <vector>

#include "board/BoardFxScene.h"

using boardfx_test::BoardFxScene;

namespace {

class BlastRun : public ::testing::TestWithParam<double> {};

TEST_P(BlastRun, SixteenCellsAtLeastSpeedApartThenGone) {
  const double dt = GetParam();
  BoardFxScene s;
  BombExplosion* blast =
      BoardEffects::addBombatPos(s.page->node(), s.page->BombExplosion_Link, 0.87f, -1.16f);
  ASSERT_NE(blast, nullptr);
  scene::Ref<BombExplosion> ref = blast;
  scene::Node& n = blast->node();
  EXPECT_EQ(n.parent(), &s.page->node());
  EXPECT_EQ(n.position(), (scene::Vec3{0.87f, -1.16f, 0}));
  ASSERT_NE(n.drawable(), nullptr);
  EXPECT_EQ(n.drawable()->sortingLayer(), "Effect");
  EXPECT_EQ(n.drawable()->texture(), "art/effects/bomb_blast.png");
  EXPECT_EQ(n.drawable()->textureScale(), (scene::Vec2{0.25f, 0.25f}));

  struct Shown {
    int x, y;
    scene::Vec2 offset;
    double at;
  };
  std::vector<Shown> shown;
  bool endedOnLast = false;
  s.watcher->onLate = [&] {
    BombExplosion* b = ref.get();
    if (!b) return;
    const int count = b->y * 4 + b->x;  // cells shown so far
    if (static_cast<size_t>(count) != shown.size())
      shown.push_back({b->x, b->y, b->node().drawable()->textureOffset(), s.w.time()});
    if (b->destroying()) endedOnLast = b->end && shown.size() == 16;
  };

  int steps = 0;
  while (ref && steps < 1000) {
    s.hw.step(1, dt);
    ++steps;
  }
  EXPECT_FALSE(ref);
  EXPECT_TRUE(endedOnLast);
  ASSERT_EQ(shown.size(), 16u);
  for (size_t k = 0; k < shown.size(); ++k) {
    // Cell k is column k % 4 of row k / 4, rows counted up from the bottom of the texture.
    const float cx = static_cast<float>(k % 4) * 0.25f;
    const float cy = static_cast<float>(k / 4) * 0.25f;
    EXPECT_EQ(shown[k].offset, (scene::Vec2{cx, cy})) << "cell " << k;
    if (k > 0) {
      EXPECT_GE(shown[k].at - shown[k - 1].at, 0.03 - 1e-5) << "cell " << k;
    }
  }
  EXPECT_EQ(s.page->node().childCount(), 2u);
}

// Frames shorter and longer than the sheet's step.
INSTANTIATE_TEST_SUITE_P(FrameLengths, BlastRun, ::testing::Values(1.0 / 60.0, 0.01, 0.05),
                         [](const auto& param_info) {
                           return "dt" + std::to_string(static_cast<int>(param_info.param * 1000));
                         });

TEST(BlastRun, OneCellPerStepWhenFramesAreLongerThanTheStep) {
  BoardFxScene s;
  scene::Ref<BombExplosion> ref =
      BoardEffects::addBombatPos(s.page->node(), s.page->BombExplosion_Link, 0, 0);
  ASSERT_TRUE(ref);
  int frames = 0;
  while (ref && frames < 100) {
    s.hw.step(1, 0.05);
    ++frames;
  }
  // It steps in the frame it appears in, so the sixteenth step is the sixteenth frame.
  EXPECT_EQ(frames, 16);
}

TEST(BlastRun, ABombGemSetsOffABlastWhereItStandsAndAShake) {
  BoardFxScene s;
  Cell* bomb = s.gem(GameConfig::BOMB, boardfx_test::colX(2), boardfx_test::rowY(5));
  ASSERT_NE(bomb, nullptr);
  const scene::Vec3 at = bomb->node().position();
  bomb->detonate(1);
  for (int t = 0; t < 3 && s.page->node().childCount() == 2u; ++t) {
    s.hw.step(1, BoardFxScene::kFrame);
    bomb->enterFrame();
  }
  BombExplosion* blast = s.page->node().getComponentInChildren<BombExplosion>();
  ASSERT_NE(blast, nullptr);
  EXPECT_NEAR(blast->node().position().x, at.x, 1e-5);
  EXPECT_NEAR(blast->node().position().y, at.y, 1e-5);
  EXPECT_EQ(s.page->m_shakers.size(), 1u);
}

}  // namespace
