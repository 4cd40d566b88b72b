#include <gtest/gtest.h>

#include <random>

#include "scene/render/Image.h"
#include "scene/storage/Files.h"
#include "support/ServiceTestSupport.h"

using scene::decodePng;
using scene::encodePng;
using scene::Image;

namespace {

Image sample() {
  Image image{3, 2, {}};
  for (int i = 0; i < 6; ++i) {
    auto v = static_cast<std::uint8_t>(i * 40);
    image.rgba.insert(image.rgba.end(), {v, static_cast<std::uint8_t>(255 - v), 7,
                                         static_cast<std::uint8_t>(i * 50)});
  }
  return image;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST(ImageTest, EncodeDecodeRoundTrip) {
  Image image = sample();
  auto png = encodePng(image);
  ASSERT_GT(png.size(), 8u);
  auto decoded = decodePng(png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  EXPECT_EQ(decoded->rgba, image.rgba);
}

TEST(ImageTest, FileRoundTrip) {
  services_test::TempDir dir;
  ASSERT_TRUE(scene::writeAllBytes(dir.file("icon.png"), encodePng(sample())));
  auto loaded = scene::loadPngFile(dir.file("icon.png"));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->rgba, sample().rgba);
  EXPECT_EQ(scene::loadPngFile(dir.file("none.png")), std::nullopt);
}

TEST(ImageTest, InvalidImageIsNotEncoded) {
  services_test::LogCapture log;
  EXPECT_TRUE(encodePng(Image{2, 2, std::vector<std::uint8_t>(15)}).empty());
  EXPECT_TRUE(encodePng(Image{0, 0, {}}).empty());
  EXPECT_TRUE(encodePng(Image{-1, 4, {}}).empty());
}

TEST(ImageTest, GarbageAndDamagedStreamsGiveNothing) {
  auto png = encodePng(sample());
  std::vector<std::vector<std::uint8_t>> cases = {
      {},
      {1, 2, 3},
      std::vector<std::uint8_t>(png.begin(), png.begin() + 8),  // signature only
      std::vector<std::uint8_t>(png.begin(), png.end() - 20),   // cut short
      std::vector<std::uint8_t>(png.begin() + 1, png.end()),    // no signature
  };
  auto badCrc = png;
  badCrc[29] ^= 0xff;  // the IHDR checksum
  cases.push_back(badCrc);
  for (const auto& bytes : cases) EXPECT_EQ(decodePng(bytes), std::nullopt) << bytes.size();
}

TEST(ImageTest, OversizedHeaderIsRefusedBeforeAllocating) {
  auto png = encodePng(Image{1, 1, {1, 2, 3, 4}});
  // IHDR data starts at byte 16: width, height as big-endian words; its CRC covers type + data.
  const std::uint32_t width = 100000;
  for (int i = 0; i < 4; ++i)
    png[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
  std::uint32_t crc = crc32(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i)
    png[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  services_test::LogCapture log;
  EXPECT_EQ(decodePng(png), std::nullopt);
  EXPECT_TRUE(log.contains(scene::LogLevel::Warning, "refused a 100000 x 1"));
}

TEST(ImageTest, ArbitraryBytesNeverCrash) {
  auto png = encodePng(sample());
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    auto bytes = png;
    for (int e = 0; e < 3; ++e)
      bytes[8 + random() % (bytes.size() - 8)] = static_cast<std::uint8_t>(random());
    auto image = decodePng(bytes);
    if (image) {
      EXPECT_TRUE(image->valid());
    }
  }
}

}  // namespace
