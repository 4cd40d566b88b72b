// Lasers: placement over a row or a column, the sheet's 16 frames in order, then gone.
#include <gtest/gtest.h>

#include <vector>

#include "board/BoardFxScene.h"
#include "display/CoordinateSystem.h"
#include "effects/MovieAnim.h"

using boardfx_test::BoardFxScene;
using boardfx_test::colX;
using boardfx_test::rowY;

namespace {

struct SpanCase {
  const char* name;
  int type;
  int firstRow, firstCol;  // first covered square
  int lastRow, lastCol;    // last covered square
};

class LaserSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(LaserSpan, CentredOnTheSpanAndStretchedOverIt) {
  const SpanCase& c = GetParam();
  BoardFxScene s;
  const int squares = (c.lastRow - c.firstRow) + (c.lastCol - c.firstCol) + 1;
  Laser* laser = BoardEffects::addLaser(s.page->node(), s.page->Laser_link, c.type,
                                        colX(c.firstCol), rowY(c.firstRow), squares);
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->node().parent(), &s.page->node());

  // The middle of the first and last square's centres.
  const float midX = (colX(c.firstCol) + colX(c.lastCol)) / 2;
  const float midY = (rowY(c.firstRow) + rowY(c.lastRow)) / 2;
  EXPECT_FLOAT_EQ(laser->x(), midX);
  EXPECT_FLOAT_EQ(laser->y(), midY);
  const scene::Vec3 p = laser->node().position();
  EXPECT_NEAR(p.x * 100, CoordinateSystem::FlashXToWorldX(midX), 1e-3);
  EXPECT_NEAR(p.y * 100, CoordinateSystem::FlashYToWorldY(midY), 1e-3);

  ASSERT_TRUE(laser->AnimObject);
  scene::Node& sheet = laser->AnimObject->node();
  EXPECT_EQ(sheet.parent(), &laser->node());
  const float along = static_cast<float>(squares) * 0.5f;
  const scene::Vec3 want =
      c.type == Laser::LaserH ? scene::Vec3{along, 0.5f, 1} : scene::Vec3{0.5f, along, 1};
  EXPECT_EQ(sheet.localScale(), want);
  ASSERT_NE(sheet.drawable(), nullptr);
  EXPECT_EQ(sheet.drawable()->sortingLayer(), "GroundLayer");
  EXPECT_EQ(sheet.drawable()->orderInLayer(), 3);
  EXPECT_EQ(sheet.drawable()->texture(),
            c.type == Laser::LaserH ? "art/effects/laser_h.png" : "art/effects/laser_v.png");
  // On screen the beam covers exactly the squares: the sheet cell is two squares wide.
  const scene::Vec3 size{sheet.drawable()->size().x * sheet.lossyScale().x * 100,
                         sheet.drawable()->size().y * sheet.lossyScale().y * 100, 0};
  const float span = static_cast<float>(squares * GameConfig::CELL_SIZE);
  const float cell = static_cast<float>(GameConfig::CELL_SIZE);
  EXPECT_NEAR(c.type == Laser::LaserH ? size.x : size.y, span, 0.5);
  EXPECT_NEAR(c.type == Laser::LaserH ? size.y : size.x, cell, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, LaserSpan,
    ::testing::Values(
        // A line bomb at (4, 3) in a full row: all eight squares, scale (4, 0.5, 1).
        SpanCase{"FullRow", Laser::LaserH, 4, 0, 4, 7},
        // A cross bomb at (4, 3) whose column has a hole at row 2: rows 3 … 7.
        SpanCase{"ColumnBelowHole", Laser::LaserV, 3, 3, 7, 3},
        SpanCase{"FullColumn", Laser::LaserV, 0, 5, 7, 5},
        SpanCase{"OneSquare", Laser::LaserH, 2, 6, 2, 6}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class LaserRun : public ::testing::TestWithParam<int> {};

TEST_P(LaserRun, SixteenFramesInOrderThenGone) {
  BoardFxScene s;
  Laser* laser =
      BoardEffects::addLaser(s.page->node(), s.page->Laser_link, GetParam(), colX(0), rowY(4), 8);
  ASSERT_NE(laser, nullptr);
  scene::Ref<Laser> ref = laser;
  scene::Ref<MovieAnim> anim = laser->AnimObject;
  scene::Ref<scene::Node> sheet = &anim->node();

  std::vector<int> frames;
  std::vector<float> offsets;
  bool endedWithLastFrame = false;
  s.watcher->onLate = [&] {
    MovieAnim* a = anim.get();
    if (!a || a->currentFrame == 0) return;
    if (frames.empty() || frames.back() != a->currentFrame) {
      frames.push_back(a->currentFrame);
      offsets.push_back(a->node().drawable()->textureOffset().x);
      EXPECT_EQ(a->node().drawable()->textureOffset().y, 0.0f);
    }
    if (ref && ref->destroying()) endedWithLastFrame = a->currentFrame == Laser::kFrames;
  };

  int steps = 0;
  while (ref && steps < 600) {
    s.hw.step(1, BoardFxScene::kFrame);
    ++steps;
  }
  EXPECT_FALSE(ref);
  EXPECT_FALSE(sheet);
  EXPECT_TRUE(endedWithLastFrame);
  ASSERT_EQ(frames.size(), static_cast<size_t>(Laser::kFrames));
  for (int k = 0; k < Laser::kFrames; ++k) {
    EXPECT_EQ(frames[static_cast<size_t>(k)], k + 1);
    EXPECT_FLOAT_EQ(offsets[static_cast<size_t>(k)],
                    static_cast<float>(k) / static_cast<float>(Laser::kFrames));
  }
  EXPECT_EQ(s.page->node().childCount(), 2u);  // the field and the shaker parent
}

INSTANTIATE_TEST_SUITE_P(Directions, LaserRun, ::testing::Values(Laser::LaserH, Laser::LaserV),
                         [](const auto& param_info) { return param_info.param == 0 ? "H" : "V"; });

}  // namespace
