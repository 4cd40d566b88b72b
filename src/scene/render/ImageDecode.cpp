#include "scene/render/ImageDecode.h"

#include <SDL.h>
#include <gif_lib.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "scene/system/LoadedLibrary.h"
#include "scene/system/Log.h"

namespace scene {

namespace {

// SDL2_image, for JPEG only, loaded the first time a JPEG arrives: it and the codec libraries
// under it (TIFF, JBIG, LERC...) are not part of the game's memory otherwise. BMP is SDL's own.
struct SdlImage {
  SDL_Surface* (*loadJpg)(SDL_RWops*) = nullptr;
  std::string error;
};
const SdlImage& sdlImage() {
  static const SdlImage lib = [] {
    static LoadedLibrary so("libSDL2_image-2.0.so.0");
    SdlImage l;
    so.bind(l.loadJpg, "IMG_LoadJPG_RW");
    if (!so.complete()) {
      l.loadJpg = nullptr;
      l.error = so.error();
      Log::warn("image: JPEG pictures cannot be read: ", l.error);
    }
    return l;
  }();
  return lib;
}

std::uint32_t le16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
std::uint32_t be16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]);
}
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
    const std::size_t length = be16(&b[at + 2]);
    if (length < 2) return std::nullopt;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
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
      return std::nullopt;  // giflib reads GIF, its sizes checked on the way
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

struct GifInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int readGif(GifFileType* gif, GifByteType* out, int wanted) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(wanted, 0)), in->bytes.size() - in->at);
  std::memcpy(out, in->bytes.data() + in->at, n);
  in->at += n;
  return static_cast<int>(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// The first frame of a GIF at its own size, with its transparent colour as alpha 0. giflib
// rather than SDL2_image: Debian's SDL2_image frees memory it never allocated on some damaged
// GIFs. Frames are read one record at a time, so a frame's size is checked before its pixels
// are allocated and later frames are never read.
std::optional<Image> decodeGif(std::span<const std::uint8_t> bytes) {
  GifInput input{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&input, &readGif, &error));
  if (!gif) return std::nullopt;
  if (gif->SWidth > kMaxImageSide || gif->SHeight > kMaxImageSide) {
    Log::warn("image: refused a ", gif->SWidth, " x ", gif->SHeight, " GIF picture");
    return std::nullopt;
  }
  int transparent = -1;
  while (true) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return std::nullopt;
      // Graphic control: flags, delay (2 bytes), transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparent = (block[1] & 1) ? block[4] : -1;
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return std::nullopt;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return std::nullopt;  // the end, before any frame
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::nullopt;
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxImageSide ||
        desc.Height > kMaxImageSide) {
      Log::warn("image: refused a ", desc.Width, " x ", desc.Height, " GIF frame");
      return std::nullopt;
    }
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors) return std::nullopt;
    const auto width = static_cast<std::size_t>(desc.Width);
    const auto height = static_cast<std::size_t>(desc.Height);
    std::vector<GifPixelType> pixels(width * height);
    auto readRow = [&](std::size_t y) {
      return DGifGetLine(gif.get(), pixels.data() + y * width, desc.Width) != GIF_ERROR;
    };
    if (desc.Interlace) {
      constexpr std::size_t kStart[] = {0, 4, 2, 1};
      constexpr std::size_t kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (std::size_t y = kStart[pass]; y < height; y += kStep[pass])
          if (!readRow(y)) return std::nullopt;
    } else {
      for (std::size_t y = 0; y < height; ++y)
        if (!readRow(y)) return std::nullopt;
    }
    Image image;
    image.width = desc.Width;
    image.height = desc.Height;
    image.rgba.reserve(width * height * 4u);
    for (const GifPixelType index : pixels) {
      if (index == transparent) {
        image.rgba.insert(image.rgba.end(), {0, 0, 0, 0});
      } else if (index < colours->ColorCount) {
        const GifColorType& c = colours->Colors[index];
        image.rgba.insert(image.rgba.end(), {c.Red, c.Green, c.Blue, 255});
      } else {
        image.rgba.insert(image.rgba.end(), {0, 0, 0, 255});  // no such colour: black
      }
    }
    if (!image.valid()) return std::nullopt;
    return image;
  }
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
  if (starts("BM") && b.size() >= 26) return ImageFormat::Bmp;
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

// libwebp rather than SDL2_image, whose WebP path loses memory on some damaged files.
std::optional<Image> decodeWebP(std::span<const std::uint8_t> bytes, int width, int height) {
  int w = 0;
  int h = 0;
  std::uint8_t* rgba = WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h);
  if (!rgba) return std::nullopt;
  Image image;
  if (w == width && h == height) {
    image.width = w;
    image.height = h;
    image.rgba.assign(rgba, rgba + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  }
  WebPFree(rgba);
  if (!image.valid()) return std::nullopt;
  return image;
}

std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes) {
  const std::optional<ImageFormat> format = imageFormatOf(bytes);
  if (!format) return std::nullopt;
  if (*format == ImageFormat::Png) return decodePng(bytes);
  if (*format == ImageFormat::Gif) return decodeGif(bytes);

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
  if (*format == ImageFormat::WebP)
    return decodeWebP(bytes, static_cast<int>(size->width), static_cast<int>(size->height));
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return std::nullopt;
  // The format's own loader: IMG_LoadTyped_RW would first try every format SDL2_image knows on
  // the bytes (SVG, TGA, XCF...), whatever the type asked for.
  Surface decoded;
  if (*format == ImageFormat::Bmp) {
    decoded.reset(SDL_LoadBMP_RW(rw, 0));
  } else if (const SdlImage& lib = sdlImage(); lib.loadJpg) {
    decoded.reset(lib.loadJpg(rw));
  } else {
    SDL_SetError("%s", lib.error.c_str());
  }
  SDL_RWclose(rw);
  if (!decoded) {
    Log::debug("image: ", name, " not decoded: ", SDL_GetError());
    return std::nullopt;
  }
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
