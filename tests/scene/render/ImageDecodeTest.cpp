// Pictures from the web in any of the formats servers send, decoded as one RGBA picture, and the
// cases that must fail before anything is decoded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scene/render/Image.h"
#include "scene/render/ImageDecode.h"
#include "support/PictureFormats.h"

using scene::decodeImage;
using scene::Image;
using scene::ImageFormat;
using testsupport::encodeAs;
using testsupport::largestDifference;

namespace {

// Blocks of plain colour with a transparent corner: survives every format's own loss.
Image blocks(int width, int height) {
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool left = x < width / 2;
      const bool top = y < height / 2;
      const std::uint8_t r = left ? 255 : 0;
      const std::uint8_t g = top ? 255 : 0;
      const std::uint8_t b = left && top ? 0 : 255;
      const std::uint8_t a = !left && !top ? 0 : 255;
      image.rgba.insert(image.rgba.end(), {r, g, b, a});
    }
  return image;
}

struct FormatRow {
  ImageFormat format;
  int tolerance;  // largest channel difference the format's loss may make
  bool alpha;     // whether the format keeps the transparent corner
  friend void PrintTo(const FormatRow& r, std::ostream* out) {
    *out << scene::imageFormatName(r.format);
  }
};

class ImageDecodeFormat : public ::testing::TestWithParam<FormatRow> {};

TEST_P(ImageDecodeFormat, DecodesToTheSamePicture) {
  const FormatRow& row = GetParam();
  // Edges on the JPEG block grid, so its colour subsampling does not blur them.
  const Image original = blocks(64, 32);
  const std::vector<std::uint8_t> bytes = encodeAs(original, row.format);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(scene::imageFormatOf(bytes), row.format);
  const std::optional<Image> decoded = decodeImage(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 64);
  EXPECT_EQ(decoded->height, 32);
  if (row.alpha) {
    EXPECT_LE(largestDifference(original, *decoded), row.tolerance);
  } else {
    // An opaque format: every pixel opaque, the colours as sent.
    for (std::size_t i = 3; i < decoded->rgba.size(); i += 4) ASSERT_EQ(decoded->rgba[i], 255);
    // A lossy decoder smooths the colours across the block edges; the blocks themselves keep
    // them.
    Image expected = original;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) {
        if (row.tolerance == 0 || (std::abs(x - 32) > 3 && std::abs(y - 16) > 3)) continue;
        for (int c = 0; c < 3; ++c) {
          const std::size_t i = static_cast<std::size_t>((y * 64 + x) * 4 + c);
          expected.rgba[i] = decoded->rgba[i];
        }
      }
    EXPECT_LE(largestDifference(expected, *decoded, false), row.tolerance);
  }
  // Truncated to its first half, the same bytes are no picture, or only a damaged one of the
  // same size; never a crash or a picture of another size.
  const std::vector<std::uint8_t> half(
      bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  if (const std::optional<Image> broken = decodeImage(half)) {
    EXPECT_EQ(broken->width, 64);
    EXPECT_EQ(broken->height, 32);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageDecodeFormat,
    ::testing::Values(FormatRow{ImageFormat::Png, 0, true}, FormatRow{ImageFormat::Jpeg, 24, false},
                      FormatRow{ImageFormat::Gif, 0, true}, FormatRow{ImageFormat::Bmp, 0, false},
                      FormatRow{ImageFormat::WebP, 0, true}),
    [](const auto& row) { return std::string(scene::imageFormatName(row.param.format)); });

std::vector<std::uint8_t> bytesOf(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Damaged files met while fuzzing; each has crashed or leaked in a decoder once. They decode to
// nothing or to a valid picture, under the sanitizers.
TEST(ImageDecode, DamagedFilesDecodeSafely) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      // A GIF whose image data freed memory that was never allocated.
      {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x8,  0x0,  0x6,  0x0,  0xf2, 0x0,  0x0,
       0xff, 0x0,  0x0,  0x0,  0xcc, 0x99, 0x66, 0x0,  0x33, 0x66, 0x0,  0x99, 0x33,
       0x0,  0xcc, 0x0,  0x0,  0xff, 0x0,  0x0,  0x0,  0x0,  0x0,  0x0,  0x21, 0xf9,
       0x4,  0x0,  0x0,  0x0,  0x0,  0x0,  0x2c, 0x0,  0x0,  0x0,  0x0,  0x8,  0x0,
       0x6,  0x0,  0x0,  0x3,  0x10, 0xc,  0xba, 0x1a, 0xfe, 0x4e, 0xc8, 0x29, 0x87,
       0xbd, 0x96, 0x3d, 0xad, 0x8b, 0xff, 0x5e, 0x2,  0x24, 0x0,  0x3b},
      // A JPEG start that a loader of every format took for SVG.
      {0xff, 0xd8, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xc2, 0xff, 0xff,
       0xff, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0xa8, 0x45, 0x42, 0x50, 0x0b, 0x0b, 0x0b,
       0x0b, 0x0b, 0x0b, 0x3c, 0x73, 0x76, 0x67, 0x0b, 0x0b, 0xff, 0xff, 0xff, 0xff},
  };
  for (const auto& bytes : cases) {
    if (const std::optional<Image> image = decodeImage(bytes)) {
      EXPECT_TRUE(image->valid());
    }
  }
}

TEST(ImageDecode, WhatIsNoPictureWeReadGivesNothing) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      bytesOf("<html><body>Sign in to the network</body></html>"),
      bytesOf("{\"Levels\":[]}"),
      bytesOf("GIF89a"),                            // a header cut short
      bytesOf(std::string("\xFF\xD8\xFF\xD9", 4)),  // a JPEG with no frame
      bytesOf("RIFF\x10\x00\x00\x00WEBPVP8 "),
      bytesOf("BM" + std::string(40, '\0')),  // a BMP of 0 x 0
      // TGA and other formats SDL2_image knows are not taken from a server.
      bytesOf(std::string("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x01\x00\x20"
                          "\x00\xff\xff\xff\xff",
                          22)),
  };
  for (const auto& bytes : cases) {
    SCOPED_TRACE(std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(decodeImage(bytes).has_value());
  }
}

// The size the header announces is refused before a pixel is decoded: a few bytes must not make
// the decoder allocate for a picture beyond kMaxImageSide.
TEST(ImageDecode, AnnouncedSizesBeyondTheCapAreRefused) {
  const int big = scene::kMaxImageSide + 1;
  std::vector<std::vector<std::uint8_t>> cases;

  std::vector<std::uint8_t> gif = encodeAs(blocks(4, 4), ImageFormat::Gif);
  gif[6] = static_cast<std::uint8_t>(big & 0xff);
  gif[7] = static_cast<std::uint8_t>(big >> 8);
  cases.push_back(gif);

  // A small screen with a huge first frame: the frame's size is what a decoder allocates.
  std::vector<std::uint8_t> frame = encodeAs(blocks(4, 4), ImageFormat::Gif);
  const size_t descriptor = 13 + 768 + 8;  // header, colour table, graphic control
  ASSERT_EQ(frame[descriptor], 0x2C);
  frame[descriptor + 5] = static_cast<std::uint8_t>(big & 0xff);
  frame[descriptor + 6] = static_cast<std::uint8_t>(big >> 8);
  cases.push_back(frame);

  std::vector<std::uint8_t> bmp = encodeAs(blocks(4, 4), ImageFormat::Bmp);
  ASSERT_GE(bmp.size(), 26u);
  bmp[22] = static_cast<std::uint8_t>(big & 0xff);  // height, 32-bit little-endian
  bmp[23] = static_cast<std::uint8_t>(big >> 8);
  cases.push_back(bmp);

  std::vector<std::uint8_t> jpeg = encodeAs(blocks(16, 16), ImageFormat::Jpeg);
  bool sof = false;
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(big >> 8);  // height, big-endian
      jpeg[i + 6] = static_cast<std::uint8_t>(big & 0xff);
      sof = true;
      break;
    }
  }
  ASSERT_TRUE(sof);
  cases.push_back(jpeg);

  cases.push_back(encodeAs(blocks(big, 2), ImageFormat::WebP));

  for (const auto& bytes : cases) {
    ASSERT_FALSE(bytes.empty());
    const auto format = scene::imageFormatOf(bytes);
    ASSERT_TRUE(format.has_value());
    SCOPED_TRACE(std::string(scene::imageFormatName(*format)));
    EXPECT_FALSE(decodeImage(bytes).has_value());
  }
  // Just inside the cap is a picture.
  EXPECT_TRUE(decodeImage(encodeAs(blocks(scene::kMaxImageSide, 2), ImageFormat::WebP)));
}

}  // namespace
