// Promotion icons are downloaded PNGs.
#include <cstddef>
#include <cstdint>
#include <span>

#include "scene/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto image = scene::decodePng(std::span<const uint8_t>(data, size));
  if (image) (void)scene::encodePng(*image);
  return 0;
}
