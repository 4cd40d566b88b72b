#pragma once

// Pictures in the formats a content server may send, made from RGBA, for the tests of the
// loader and the decoder.

#include <cstdint>
#include <vector>

#include "scene/render/Image.h"
#include "scene/render/ImageDecode.h"

namespace testsupport {

// The picture in that format: PNG, WebP and BMP keep it exactly (BMP without alpha), JPEG is
// lossy at quality 95, GIF maps each pixel to a 3-3-2 palette and makes alpha below 128 its
// transparent colour. Empty when the encoder fails.
std::vector<std::uint8_t> encodeAs(const scene::Image& image, scene::ImageFormat format);

// Largest difference of one channel between two pictures of the same size (256: sizes differ);
// pixels transparent in both count as equal, and without alpha only the colours are compared.
int largestDifference(const scene::Image& a, const scene::Image& b, bool withAlpha = true);

}  // namespace testsupport
