#pragma once

// The floor's own picture code, the least a program can do with the game's art: libpng decodes
// straight into premultiplied ARGB (what pixman and SDL's window surface hold) and pixman scales
// it once to the size it is drawn at. Nothing of the game's engine is used, so the floor stays a
// floor whatever the engine does.

#include <pixman.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace floorart {

struct Picture {
  int width = 0;
  int height = 0;
  pixman_image_t* image = nullptr;  // premultiplied a8r8g8b8, owns its pixels
};

// Null image when the file cannot be read.
inline Picture load(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return {};
  // BGRA in memory is a8r8g8b8 on a little-endian machine.
  png.format = PNG_FORMAT_BGRA;
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(png.width),
                                                   static_cast<int>(png.height), nullptr,
                                                   static_cast<int>(png.width) * 4);
  if (!image) {
    png_image_free(&png);
    return {};
  }
  if (png_image_finish_read(&png, nullptr, pixman_image_get_data(image),
                            pixman_image_get_stride(image), nullptr) == 0) {
    pixman_image_unref(image);
    return {};
  }
  // Premultiply in place: pixman blends premultiplied colours.
  auto* px = pixman_image_get_data(image);
  const size_t n = static_cast<size_t>(png.width) * png.height;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = px[i], a = p >> 24;
    if (a == 255) continue;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    px[i] = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
  }
  return {static_cast<int>(png.width), static_cast<int>(png.height), image};
}

// The picture scaled (bilinear, as the game draws) into a new one of width x height.
inline Picture scaled(const Picture& from, int width, int height) {
  pixman_image_t* out =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, width * 4);
  if (!out || !from.image) return {width, height, out};
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(from.width) / width),
                              pixman_double_to_fixed(static_cast<double>(from.height) / height));
  pixman_image_set_transform(from.image, &t);
  pixman_image_set_filter(from.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_composite32(PIXMAN_OP_SRC, from.image, nullptr, out, 0, 0, 0, 0, 0, 0, width,
                           height);
  pixman_image_set_transform(from.image, nullptr);
  return {width, height, out};
}

inline void release(Picture& p) {
  if (p.image) pixman_image_unref(p.image);
  p.image = nullptr;
}

}  // namespace floorart
