// Promotion icons are downloaded PNGs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "scene/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silenceLog();
  const std::optional<scene::Image> image = scene::decodePng(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  fuzz::require(image->valid(), "a decoded picture is valid");
  // What the game caches is its own encoding of the picture; it must read back the same.
  const std::vector<uint8_t> encoded = scene::encodePng(*image);
  fuzz::require(!encoded.empty(), "a decoded picture encodes");
  const std::optional<scene::Image> again = scene::decodePng(encoded);
  fuzz::require(again && again->width == image->width && again->height == image->height &&
                    again->rgba == image->rgba,
                "a picture survives its own encoding");
  return 0;
}
