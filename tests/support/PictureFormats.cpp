#include "support/PictureFormats.h"

#include <SDL.h>
#include <SDL_image.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

namespace {

SDL_Surface* surfaceOf(const scene::Image& image) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4u;
  for (int y = 0; y < image.height; ++y)
    std::memcpy(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::size_t>(s->pitch * y),
                image.rgba.data() + row * static_cast<std::size_t>(y), row);
  return s;
}

// What an SDL writer put into a growing memory buffer.
std::vector<std::uint8_t> written(SDL_Surface* s, bool jpeg) {
  std::vector<std::uint8_t> out(
      static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4u + 4096u);
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  int rc = -1;
  if (jpeg) {
    rc = IMG_SaveJPG_RW(s, rw, 0, 95);
  } else {
    // BMP as 24-bit: no alpha, as most servers send it.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGR24, 0);
    rc = rgb ? SDL_SaveBMP_RW(rgb, rw, 0) : -1;
    SDL_FreeSurface(rgb);
  }
  const Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  if (rc != 0 || size <= 0) return {};
  out.resize(static_cast<std::size_t>(size));
  return out;
}

// LZW with the code width held at 9 bits: a clear code before the table would grow, so every
// pixel is its own code. Larger than a real encoder's output, and just as valid.
std::vector<std::uint8_t> gif(const scene::Image& image) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto put16 = [&](int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  put16(image.width);
  put16(image.height);
  out.insert(out.end(), {0xF7, 0, 0});  // a global table of 256 colours
  for (int i = 0; i < 256; ++i) {
    out.push_back(static_cast<std::uint8_t>((i >> 5) * 255 / 7));
    out.push_back(static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7));
    out.push_back(static_cast<std::uint8_t>((i & 3) * 255 / 3));
  }
  constexpr int kTransparent = 0;  // black, which no opaque pixel then uses
  out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, kTransparent, 0});
  out.push_back(0x2C);
  put16(0);
  put16(0);
  put16(image.width);
  put16(image.height);
  out.push_back(0);
  out.push_back(8);  // minimum code size
  std::vector<std::uint8_t> codes;
  std::uint32_t bits = 0;
  int count = 0;
  auto emit = [&](int code) {
    bits |= static_cast<std::uint32_t>(code) << count;
    count += 9;
    while (count >= 8) {
      codes.push_back(static_cast<std::uint8_t>(bits & 0xff));
      bits >>= 8;
      count -= 8;
    }
  };
  const int clear = 256;
  const int end = 257;
  int sinceClear = 0;
  emit(clear);
  for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4) {
    const std::uint8_t* px = &image.rgba[p];
    int index = (px[0] >> 5) << 5 | (px[1] >> 5) << 2 | px[2] >> 6;
    if (px[3] < 128) {
      index = kTransparent;
    } else if (index == kTransparent) {
      index = 1;
    }
    if (sinceClear == 250) {
      emit(clear);
      sinceClear = 0;
    }
    emit(index);
    ++sinceClear;
  }
  emit(end);
  if (count > 0) codes.push_back(static_cast<std::uint8_t>(bits & 0xff));
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
               codes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encodeAs(const scene::Image& image, scene::ImageFormat format) {
  // Larger than the decoder's cap is allowed: the tests send such pictures.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u)
    return {};
  switch (format) {
    case scene::ImageFormat::Png:
      return scene::encodePng(image);
    case scene::ImageFormat::WebP: {
      std::uint8_t* data = nullptr;
      const std::size_t size = WebPEncodeLosslessRGBA(image.rgba.data(), image.width, image.height,
                                                      image.width * 4, &data);
      std::vector<std::uint8_t> out(data, data + size);
      WebPFree(data);
      return out;
    }
    case scene::ImageFormat::Gif:
      return gif(image);
    case scene::ImageFormat::Jpeg:
    case scene::ImageFormat::Bmp: {
      // Neither keeps alpha: the colours are sent as they are, opaque.
      scene::Image opaque = image;
      for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
      SDL_Surface* s = surfaceOf(opaque);
      if (!s) return {};
      std::vector<std::uint8_t> out = written(s, format == scene::ImageFormat::Jpeg);
      SDL_FreeSurface(s);
      return out;
    }
  }
  return {};
}

int largestDifference(const scene::Image& a, const scene::Image& b, bool withAlpha) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 256;
  int most = 0;
  for (std::size_t p = 0; p + 3 < a.rgba.size(); p += 4) {
    // The colour under a fully transparent pixel is not part of the picture.
    if (withAlpha && a.rgba[p + 3] == 0 && b.rgba[p + 3] == 0) continue;
    for (std::size_t c = 0; c < (withAlpha ? 4u : 3u); ++c)
      most = std::max(most, std::abs(int{a.rgba[p + c]} - int{b.rgba[p + c]}));
  }
  return most;
}

}  // namespace testsupport
