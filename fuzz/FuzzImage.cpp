// Pictures from a content server come in any of five formats.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include <sanitizer/lsan_interface.h>

#include "FuzzSupport.h"
#include "scene/render/Image.h"
#include "scene/render/ImageDecode.h"

// SDL keeps its error text in per-thread storage made at the first error and never freed; that
// first error happens here, outside the leak check, with a BMP whose pixels are missing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silenceLog();
  std::vector<uint8_t> bmp(54, 0);
  const uint8_t header[] = {'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0,
                            0,   0,   2,  0, 0, 0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0};
  std::copy(std::begin(header), std::end(header), bmp.begin());
  __lsan_disable();
  const bool decoded = scene::decodeImage(bmp).has_value();
  __lsan_enable();
  fuzz::require(!decoded, "a BMP without pixels is no picture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silenceLog();
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<scene::Image> image = scene::decodeImage(bytes);
  if (!image) return 0;
  fuzz::require(scene::imageFormatOf(bytes).has_value(), "only a known format decodes");
  fuzz::require(image->valid(), "a decoded picture is valid");
  // The cache holds the PNG encoding of what was decoded; it reads back the same.
  const std::vector<uint8_t> encoded = scene::encodePng(*image);
  fuzz::require(!encoded.empty(), "a decoded picture encodes");
  const std::optional<scene::Image> again = scene::decodePng(encoded);
  fuzz::require(again && again->rgba == image->rgba, "a picture survives its cache encoding");
  return 0;
}
