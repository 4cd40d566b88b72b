// A downloaded picture is kept at the size it is drawn: shrunk by averaging, its shape kept, in
// every format (a PNG row by row), and left as it is when it fits already.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scene/render/Image.h"
#include "scene/render/ImageDecode.h"
#include "support/PictureFormats.h"

namespace {

using scene::ImageFormat;

// Left half opaque red, right half blue at half strength.
scene::Image halves(int w, int h) {
  scene::Image image;
  image.width = w;
  image.height = h;
  image.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p =
          &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                      4u];
      const bool left = x < w / 2;
      p[0] = left ? 250 : 10;
      p[1] = 20;
      p[2] = left ? 10 : 240;
      p[3] = left ? 255 : 128;
    }
  return image;
}

const uint8_t* at(const scene::Image& image, int x, int y) {
  return &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                      static_cast<size_t>(x)) *
                     4u];
}

struct FitRow {
  ImageFormat format;
  int tolerance;  // the format's own loss
  bool alpha;     // the format keeps alpha
};

class ImageFit : public ::testing::TestWithParam<FitRow> {};

TEST_P(ImageFit, ShrinksToTheBoxKeepingShapeAndColour) {
  const FitRow row = GetParam();
  const std::vector<uint8_t> bytes = testsupport::encodeAs(halves(1200, 600), row.format);
  ASSERT_FALSE(bytes.empty());
  bool shrunk = false;
  const auto fit = scene::decodeImageToFit(bytes, 300, 300, &shrunk);
  ASSERT_TRUE(fit);
  EXPECT_TRUE(shrunk);
  EXPECT_EQ(fit->width, 300);
  EXPECT_EQ(fit->height, 150);
  // Well inside each half: that half's colour, straight (not darkened by its alpha).
  const uint8_t* red = at(*fit, 40, 75);
  const uint8_t* blue = at(*fit, 260, 75);
  EXPECT_NEAR(red[0], 250, row.tolerance + 1);
  EXPECT_NEAR(red[2], 10, row.tolerance + 1);
  EXPECT_EQ(red[3], 255);
  EXPECT_NEAR(blue[2], 240, row.tolerance + 1);
  if (row.alpha) {
    EXPECT_NEAR(blue[3], 128, 1);
  }

  // A picture that fits is the picture decodeImage gives.
  const auto same = scene::decodeImageToFit(bytes, 1200, 1200, &shrunk);
  const auto whole = scene::decodeImage(bytes);
  ASSERT_TRUE(same && whole);
  EXPECT_FALSE(shrunk);
  EXPECT_EQ(testsupport::largestDifference(*same, *whole), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageFit,
    ::testing::Values(FitRow{ImageFormat::Png, 0, true}, FitRow{ImageFormat::Jpeg, 8, false},
                      FitRow{ImageFormat::Gif, 40, false}, FitRow{ImageFormat::Bmp, 0, false},
                      FitRow{ImageFormat::WebP, 0, true}),
    [](const auto& param) { return std::string(scene::imageFormatName(param.param.format)); });

TEST(ImageFitPng, ABrokenStreamGivesNothing) {
  std::vector<uint8_t> png = testsupport::encodeAs(halves(1200, 600), ImageFormat::Png);
  ASSERT_GT(png.size(), 100u);
  // Cut in its pixel data: the rows run out.
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  EXPECT_FALSE(scene::decodeImageToFit(cut, 100, 100));
  // No box at all.
  EXPECT_FALSE(scene::decodeImageToFit(png, 0, 100));
}

}  // namespace
