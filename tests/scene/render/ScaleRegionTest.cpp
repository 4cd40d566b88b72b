// The fast scaler against the exact one it replaced: same picture within a small tolerance,
// on the game's own art and on pictures made to catch edge and bleeding faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/render/Image.h"
#include "scene/render/RenderResample.h"
#include "scene/storage/Files.h"

namespace {

using scene::Image;
using scene::UvRegion;

struct Difference {
  double mean = 0;  // per channel, premultiplied, 0..255
  int max = 0;
  double meanAlpha = 0;
};

// Premultiplied comparison: a colour under alpha 0 is invisible and may differ freely.
Difference compare(const Image& exact, const std::vector<uint32_t>& fast) {
  Difference d;
  double sum = 0, sumAlpha = 0;
  const size_t n = fast.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = &exact.rgba[i * 4];
    const uint32_t p = fast[i];
    const int fa = static_cast<int>(p >> 24);
    const int f[3] = {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                      static_cast<int>(p & 0xff)};
    for (int c = 0; c < 3; ++c) {
      const int pe = (e[c] * e[3] + 127) / 255, pf = (f[c] * fa + 127) / 255;
      const int diff = std::abs(pe - pf);
      sum += diff;
      d.max = std::max(d.max, diff);
    }
    const int da = std::abs(e[3] - fa);
    sumAlpha += da;
    d.max = std::max(d.max, da);
  }
  d.mean = sum / static_cast<double>(n * 3);
  d.meanAlpha = sumAlpha / static_cast<double>(n);
  return d;
}

// A 64 x 48 picture: four quadrant colours, a soft round sprite with a transparent surround,
// and a one-pixel grid, so edges, alpha fringes and mirroring all show.
Image testPicture() {
  Image img;
  img.width = 64;
  img.height = 48;
  img.rgba.resize(64u * 48u * 4u);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * 64u + static_cast<size_t>(x)) * 4u];
      const bool right = x >= 32, low = y >= 24;
      p[0] = right ? 230 : 20;
      p[1] = low ? 200 : 40;
      p[2] = (right != low) ? 250 : 10;
      const double dx = (x % 32) - 15.5, dy = (y % 24) - 11.5;
      const double r = std::sqrt(dx * dx + dy * dy);
      p[3] = static_cast<uint8_t>(std::clamp(255.0 * (11.0 - r) / 4.0, 0.0, 255.0));
      if (x % 8 == 0 || y % 8 == 0) p[3] = 255;
    }
  return img;
}

struct Case {
  const char* name;
  UvRegion region;
  int width, height;
  double meanLimit;
};

class ScaleRegion : public ::testing::TestWithParam<Case> {};

TEST_P(ScaleRegion, MatchesTheExactScaler) {
  const Case& c = GetParam();
  const Image src = testPicture();
  const Image exact = scene::resampleRegion(src, c.region, c.width, c.height);
  ASSERT_TRUE(exact.valid());
  std::vector<uint32_t> fast(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
  ASSERT_TRUE(scene::scaleRegion(src, c.region, c.width, c.height, fast.data()));
  const Difference d = compare(exact, fast);
  EXPECT_LE(d.mean, c.meanLimit) << c.name << " max " << d.max;
  EXPECT_LE(d.meanAlpha, c.meanLimit) << c.name;
  // Isolated pixels may differ at hard edges (box against tent weights), never by much.
  EXPECT_LE(d.max, 32) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Regions, ScaleRegion,
    ::testing::Values(
        Case{"half", {0, 0, 1, 1}, 32, 24, 0.5}, Case{"same size", {0, 0, 1, 1}, 64, 48, 0.1},
        Case{"two thirds", {0, 0, 1, 1}, 43, 32, 4.0}, Case{"a third", {0, 0, 1, 1}, 21, 16, 2.0},
        Case{"a fifth", {0, 0, 1, 1}, 13, 10, 1.0}, Case{"grown", {0, 0, 1, 1}, 109, 82, 1.0},
        Case{"one cell of a 2 x 2 sheet", {0.5f, 0.5f, 1, 1}, 16, 12, 0.5},
        Case{"mirrored", {1, 0, 0, 1}, 32, 24, 0.5}, Case{"upside down", {0, 1, 1, 0}, 32, 24, 0.5},
        Case{"tiled twice", {0, 0, 2, 2}, 64, 48, 0.5}),
    [](const ::testing::TestParamInfo<Case>& param) {
      std::string n = param.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// One frame of a sheet never takes colour from its neighbour, also at the frame's edge.
TEST(ScaleRegionSheet, FrameDoesNotBleedIntoItsNeighbour) {
  Image sheet;
  sheet.width = 40;
  sheet.height = 20;
  sheet.rgba.resize(40u * 20u * 4u);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = &sheet.rgba[(static_cast<size_t>(y) * 40u + static_cast<size_t>(x)) * 4u];
      p[0] = x < 20 ? 255 : 0;
      p[2] = x < 20 ? 0 : 255;
      p[3] = 255;
    }
  for (const int size : {7, 10, 13, 31}) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * static_cast<size_t>(size));
    ASSERT_TRUE(scene::scaleRegion(sheet, {0, 0, 0.5f, 1}, size, size, px.data()));
    for (const uint32_t p : px) ASSERT_EQ(p, 0xffff0000u) << "at size " << size;
  }
}

// The game's largest pictures: a page background at the size the window shows it and a gem
// sheet frame.
TEST(ScaleRegionArt, GameArtMatchesTheExactScaler) {
  struct Art {
    const char* name;
    UvRegion region;
    int width, height;
  };
  const Art arts[] = {{"art/pages/menu_background.png", {0, 0, 1, 1}, 480, 800},
                      {"art/pages/logo.png", {0, 0, 1, 1}, 293, 107},
                      {"art/board/field_frame.png", {0, 0, 1, 1}, 700, 700}};
  for (const Art& a : arts) {
    const auto path = scene::resourcePath(a.name);
    ASSERT_TRUE(path) << a.name;
    const auto src = scene::loadPngFile(*path);
    ASSERT_TRUE(src) << a.name;
    const Image exact = scene::resampleRegion(*src, a.region, a.width, a.height);
    std::vector<uint32_t> fast(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    ASSERT_TRUE(scene::scaleRegion(*src, a.region, a.width, a.height, fast.data()));
    const Difference d = compare(exact, fast);
    EXPECT_LE(d.mean, 0.5) << a.name << " max " << d.max;
    EXPECT_LE(d.meanAlpha, 0.5) << a.name;
    EXPECT_LE(d.max, 32) << a.name;
  }
}

TEST(ScaleRegionArt, RefusesWhatItCannotScale) {
  const Image src = testPicture();
  std::vector<uint32_t> px(16);
  EXPECT_FALSE(scene::scaleRegion(Image{}, {0, 0, 1, 1}, 4, 4, px.data()));
  EXPECT_FALSE(scene::scaleRegion(src, {0, 0, 1, 1}, 0, 4, px.data()));
  EXPECT_FALSE(scene::scaleRegion(src, {0, 0, 1, 1}, 4, 4, nullptr));
}

}  // namespace
