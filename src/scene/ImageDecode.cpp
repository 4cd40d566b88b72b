#include "scene/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <webp/decode.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "scene/Log.h"

namespace scene {

namespace {

std::uint32_t le16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
std::uint32_t be16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]);
}
// The bytes are joined unsigned and only then reinterpreted as signed: FE FF FF FF becomes -2. The
// 64-bit result lets a caller negate even -2147483648 without overflow.
std::int64_t le32signed(const std::uint8_t* p) {
  const std::uint32_t u = le16(p) | le16(p + 2) << 16;
  return static_cast<std::int32_t>(u);
}

struct Size {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// Walks the JPEG segments up to the first start-of-frame marker, which holds the size.
std::optional<Size> jpegSize(std::span<const std::uint8_t> b) {
  std::size_t at = 2;  // after SOI
  while (at + 4 <= b.size()) {
    // Each segment has to start with 0xFF; anything else means the walk has lost its place.
    if (b[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;  // markers without a length
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
    // The length counts its own two bytes but not the marker's two. A segment at 2 with length 16
    // therefore ends at 20, where the next marker is expected. A length below 2 is impossible.
    const std::size_t length = be16(&b[at + 2]);
    if (length < 2) return std::nullopt;
    // C4, C8 and CC lie inside the start-of-frame range but are not frames (C4, for one, holds
    // Huffman tables), so no size may be read from them.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // From the marker: 2 marker bytes, 2 length bytes, 1 precision byte, then height at +5 and
      // width at +7. Reading both needs 9 bytes.
      if (at + 9 > b.size() || length < 7) return std::nullopt;
      return Size{be16(&b[at + 7]), be16(&b[at + 5])};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<Size> headerSize(ImageFormat format, std::span<const std::uint8_t> b) {
  switch (format) {
    case ImageFormat::Png:
      return std::nullopt;  // libpng checks its own header
    case ImageFormat::Jpeg:
      return jpegSize(b);
    case ImageFormat::Gif:
      if (b.size() < 10) return std::nullopt;
      return Size{le16(&b[6]), le16(&b[8])};
    case ImageFormat::Bmp: {
      if (b.size() < 26) return std::nullopt;
      const std::int64_t header = le32signed(&b[14]);
      if (header == 12) return Size{le16(&b[18]), le16(&b[20])};
      const std::int64_t height = le32signed(&b[22]);  // negative: rows top to bottom
      return Size{le32signed(&b[18]), height < 0 ? -height : height};
    }
    case ImageFormat::WebP: {
      int width = 0;
      int height = 0;
      if (!WebPGetInfo(b.data(), b.size(), &width, &height)) return std::nullopt;
      return Size{width, height};
    }
  }
  return std::nullopt;
}

const char* sdlType(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return "PNG";
    case ImageFormat::Jpeg:
      return "JPG";
    case ImageFormat::Gif:
      return "GIF";
    case ImageFormat::Bmp:
      return "BMP";
    case ImageFormat::WebP:
      return "WEBP";
  }
  return "";
}

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

}  // namespace

std::optional<ImageFormat> imageFormatOf(std::span<const std::uint8_t> b) {
  auto starts = [&](std::string_view magic, std::size_t at = 0) {
    return b.size() >= at + magic.size() &&
           std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (starts("\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return ImageFormat::Gif;
  // Two letters are weak evidence, so a BMP must also be long enough for headerSize to read its
  // dimensions.
  if (starts("BM") && b.size() >= 26) return ImageFormat::Bmp;
  // The four bytes between the two tags hold the RIFF length and are not compared.
  if (starts("RIFF") && starts("WEBP", 8)) return ImageFormat::WebP;
  return std::nullopt;
}

std::string_view imageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return "PNG";
    case ImageFormat::Jpeg:
      return "JPEG";
    case ImageFormat::Gif:
      return "GIF";
    case ImageFormat::Bmp:
      return "BMP";
    case ImageFormat::WebP:
      return "WebP";
  }
  return "?";
}

std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes) {
  const std::optional<ImageFormat> format = imageFormatOf(bytes);
  if (!format) return std::nullopt;
  if (*format == ImageFormat::Png) return decodePng(bytes);

  const std::string_view name = imageFormatName(*format);
  const std::optional<Size> size = headerSize(*format, bytes);
  if (!size || size->width <= 0 || size->height <= 0 || size->width > kMaxImageSide ||
      size->height > kMaxImageSide) {
    if (size)
      Log::warn("image: refused a ", size->width, " x ", size->height, " ", name, " picture");
    else
      Log::debug("image: no size in the ", name, " header");
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return std::nullopt;
  Surface decoded(IMG_LoadTyped_RW(rw, 1, sdlType(*format)));
  if (!decoded) {
    Log::debug("image: ", name, " not decoded: ", IMG_GetError());
    return std::nullopt;
  }
  // A colour key (GIF transparency) becomes alpha 0 in the conversion.
  Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba || rgba->w != size->width || rgba->h != size->height) {
    Log::debug("image: ", name, " picture not converted: ", SDL_GetError());
    return std::nullopt;
  }
  Image image;
  image.width = rgba->w;
  image.height = rgba->h;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4u;
  image.rgba.resize(row * static_cast<std::size_t>(image.height));
  if (SDL_LockSurface(rgba.get()) != 0) return std::nullopt;
  const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(image.rgba.data() + row * static_cast<std::size_t>(y),
                pixels + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y), row);
  SDL_UnlockSurface(rgba.get());
  if (!image.valid()) return std::nullopt;
  return image;
}

}  // namespace scene
