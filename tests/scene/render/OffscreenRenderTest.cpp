#include <gtest/gtest.h>

#include <ostream>

#include "scene/core/Drawable.h"
#include "scene/render/RenderTestScene.h"
#include "support/LogCapture.h"

using scene::Color;
using scene::OffscreenRenderer;

namespace {

constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// Two overlapping quads: A is first in the tree, B second; which one shows where they overlap.
struct StackCase {
  const char* name;
  const char* what;
  const char* layerA;
  int orderA;
  float zA;
  const char* layerB;
  int orderB;
  float zB;
  bool aOnTop;
};

void PrintTo(const StackCase& c, std::ostream* os) {
  *os << c.what;
}

class DrawOrder : public ::testing::TestWithParam<StackCase> {};

TEST_P(DrawOrder, DecidesWhichQuadShowsOnTop) {
  const StackCase& c = GetParam();
  RenderScene s;
  s.world.setSortingLayers({"Back", "Default", "Front"});
  scene::Node* a = s.quad("A", {0, 0, c.zA}, {1, 1}, kRed);
  scene::Node* b = s.quad("B", {0.25f, 0, c.zB}, {1, 1}, kBlue);
  a->drawable()->setSortingLayer(c.layerA);
  a->drawable()->setOrderInLayer(c.orderA);
  b->drawable()->setSortingLayer(c.layerB);
  b->drawable()->setOrderInLayer(c.orderB);
  OffscreenRenderer r({100, 100});
  ASSERT_TRUE(r.ok());
  r.draw(s.world);
  EXPECT_EQ(r.lastQuadCount(), 2u);
  // Overlap at world x 0..0.5; A alone at x -0.4, B alone at x 0.65.
  if (c.aOnTop)
    EXPECT_TRUE(near(r.pixel(55, 50), 255, 0, 0)) << c.what;
  else
    EXPECT_TRUE(near(r.pixel(55, 50), 0, 0, 255)) << c.what;
  EXPECT_TRUE(near(r.pixel(30, 50), 255, 0, 0)) << c.what;
  EXPECT_TRUE(near(r.pixel(83, 50), 0, 0, 255)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawOrder,
    ::testing::Values(
        StackCase{"LaterLayer", "later layer wins over tree order", "Front", 0, 0, "Back", 0, 0,
                  true},
        StackCase{"LayerBeatsOrder", "layer wins over order in layer", "Back", 5, 0, "Front", -5, 0,
                  false},
        StackCase{"HigherOrder", "higher order in layer wins", "Default", 2, 0, "Default", 1, 0,
                  true},
        StackCase{"Nearer", "nearer wins among equals", "Default", 0, -1, "Default", 0, 1, true},
        StackCase{"TreeOrder", "tree order last", "Default", 0, 0, "Default", 0, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(OffscreenRender, BlendsAlphaFromSpriteAndMaterialColour) {
  RenderScene s;
  s.quad("White", {0, 0, 0}, {2, 2}, {1, 1, 1, 1});
  scene::Node* half = s.quad("HalfBlack", {-0.5f, 0, 0}, {1, 2}, {0, 0, 0, 1});
  half->drawable()->setMaterialColor({1, 1, 1, 0.5f});
  // Sprite colour red times a half-transparent material, over white.
  scene::Node* tint = s.quad("Tint", {0.5f, 0, 0}, {1, 2}, {1, 0, 0, 1});
  tint->drawable()->setMaterialColor({1, 1, 1, 0.5f});
  OffscreenRenderer r({100, 100});
  r.draw(s.world);
  EXPECT_TRUE(near(r.pixel(25, 50), 128, 128, 128));
  EXPECT_TRUE(near(r.pixel(75, 50), 255, 128, 128));
}

TEST(OffscreenRender, FullyTransparentQuadIsSkipped) {
  RenderScene s;
  s.quad("Clear", {0, 0, 0}, {2, 2}, {1, 1, 1, 0});
  OffscreenRenderer r({100, 100});
  r.draw(s.world);
  EXPECT_EQ(r.lastQuadCount(), 0u);
  EXPECT_TRUE(near(r.pixel(50, 50), 0, 0, 0));
}

// An 8 x 8 picture of four 4 x 4 cells: red | green on top, blue | white below. Cells of several
// pixels keep bilinear sampling from mixing colours away from the cell borders.
void writeCells(TempResources& res) {
  std::vector<uint8_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool right = x >= 4, bottom = y >= 4;
      const uint8_t r = (!right && !bottom) || (right && bottom) ? 255 : 0;
      const uint8_t g = right ? 255 : 0;
      const uint8_t b = bottom ? 255 : 0;
      px.insert(px.end(), {r, g, b, 255});
    }
  res.png("cells.png", 8, 8, px);
}

TEST(OffscreenRender, PositiveRotationTurnsCounterClockwise) {
  TempResources res;
  writeCells(res);
  for (const char* texture : {"", "cells.png"}) {
    RenderScene s;
    scene::Node* bar = s.quad("Bar", {0, 0, 0}, {1.6f, 0.2f}, {0, 1, 0, 1});
    if (*texture) bar->drawable()->setTexture(texture);
    bar->setLocalRotation(45);
    OffscreenRenderer r({100, 100});
    r.draw(s.world);
    // Counter-clockwise: the bar runs from lower left to upper right.
    const auto upperRight = r.pixel(75, 25), lowerRight = r.pixel(75, 75);
    EXPECT_GT(int{upperRight.r} + upperRight.g + upperRight.b, 100)
        << "texture '" << texture << "'";
    EXPECT_TRUE(near(lowerRight, 0, 0, 0)) << "texture '" << texture << "'";
  }
}

TEST(OffscreenRender, RotatedTextureKeepsItsCellsInPlace) {
  TempResources res;
  writeCells(res);
  RenderScene s;
  scene::Node* q = s.quad("Cells", {0, 0, 0}, {2, 2}, {1, 1, 1, 1}, "cells.png");
  q->setLocalRotation(90);
  OffscreenRenderer r({100, 100});
  r.draw(s.world);
  // A quarter turn counter-clockwise brings the top-right cell (green) to the top left.
  EXPECT_TRUE(near(r.pixel(25, 25), 0, 255, 0, 8));
  EXPECT_TRUE(near(r.pixel(75, 25), 255, 255, 255, 8));
  EXPECT_TRUE(near(r.pixel(25, 75), 255, 0, 0, 8));
  EXPECT_TRUE(near(r.pixel(75, 75), 0, 0, 255, 8));
}

TEST(OffscreenRender, WholeTextureIsUprightAndTinted) {
  TempResources res;
  writeCells(res);
  RenderScene s;
  s.quad("Cells", {0, 0, 0}, {2, 2}, {1, 1, 1, 1}, "cells.png");
  scene::Node* tinted = s.quad("Tinted", {0.5f, -0.5f, -1}, {1, 1}, {1, 1, 0, 1}, "cells.png");
  tinted->drawable()->setTextureScale({0.5f, 0.5f});
  tinted->drawable()->setTextureOffset({0.5f, 0});  // the white cell
  OffscreenRenderer r({100, 100});
  r.draw(s.world);
  EXPECT_TRUE(near(r.pixel(20, 20), 255, 0, 0));
  EXPECT_TRUE(near(r.pixel(80, 20), 0, 255, 0));
  EXPECT_TRUE(near(r.pixel(20, 80), 0, 0, 255));
  // White modulated by yellow.
  EXPECT_TRUE(near(r.pixel(75, 75), 255, 255, 0));
}

struct OffsetCase {
  const char* name;
  float ox, oy;
  int r, g, b;
};

void PrintTo(const OffsetCase& c, std::ostream* os) {
  *os << "offset " << c.ox << "," << c.oy;
}

class TextureOffset : public ::testing::TestWithParam<OffsetCase> {};

// Offsets count from the texture's bottom-left corner, so sheet frames are addressed the same
// way an editor's material offset does.
TEST_P(TextureOffset, SelectsOneCellWithoutBleeding) {
  const OffsetCase& c = GetParam();
  TempResources res;
  writeCells(res);
  RenderScene s;
  scene::Node* q = s.quad("Cell", {0, 0, 0}, {2, 2}, {1, 1, 1, 1}, "cells.png");
  q->drawable()->setTextureScale({0.5f, 0.5f});
  q->drawable()->setTextureOffset({c.ox, c.oy});
  OffscreenRenderer r({100, 100});
  r.draw(s.world);
  for (auto [x, y] : {std::pair{1, 1}, {50, 50}, {98, 98}, {1, 98}, {98, 1}})
    EXPECT_TRUE(near(r.pixel(x, y), c.r, c.g, c.b)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cells, TextureOffset,
                         ::testing::Values(OffsetCase{"BottomLeft", 0, 0, 0, 0, 255},
                                           OffsetCase{"BottomRight", 0.5f, 0, 255, 255, 255},
                                           OffsetCase{"TopLeft", 0, 0.5f, 255, 0, 0},
                                           OffsetCase{"TopRight", 0.5f, 0.5f, 0, 255, 0},
                                           // Outside 0..1 the texture repeats.
                                           OffsetCase{"Repeats", 1.5f, -0.5f, 0, 255, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OffscreenRender, MissingTextureDrawsSolidQuadAndLogsOnce) {
  TempResources res;
  LogCapture log;
  RenderScene s;
  s.quad("Ghost", {0, 0, 0}, {1, 1}, {0, 1, 1, 1}, "art/none.png");
  OffscreenRenderer r({100, 100});
  r.draw(s.world);
  r.draw(s.world);
  EXPECT_TRUE(near(r.pixel(50, 50), 0, 255, 255));
  EXPECT_EQ(log.count("art/none.png"), 1u);
}

TEST(OffscreenRender, ScreenshotIsThePictureDrawn) {
  TempResources res;
  RenderScene s;
  s.quad("Left", {-0.5f, 0, 0}, {1, 2}, kRed);
  OffscreenRenderer r({100, 100});
  r.draw(s.world);
  const std::string path = res.root() + "/shot.png";
  ASSERT_TRUE(r.savePng(path));
  const auto img = scene::loadPngFile(path);
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width, 100);
  ASSERT_EQ(img->height, 100);
  const size_t left = (50u * 100u + 10u) * 4u, right = (50u * 100u + 90u) * 4u;
  EXPECT_EQ(img->rgba[left], 255);
  EXPECT_EQ(img->rgba[right], 0);
}

}  // namespace
