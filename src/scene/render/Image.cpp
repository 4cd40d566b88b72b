#include "scene/render/Image.h"

#include <map>

#include <png.h>

#include <cstdio>
#include <cstring>

#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace scene {

namespace {
// A PNG file is never larger than this for our pictures; the side cap guards the decoded size.
constexpr std::size_t kMaxPngFileBytes = 64u * 1024u * 1024u;
}  // namespace

bool Image::valid() const {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  return rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
}

// libpng's simplified API keeps its longjmp error handling inside the library, so a broken
// stream comes back as a failed call instead of unwinding through our frames.
std::optional<Image> decodePng(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
    Log::debug("png: ", png.message);
    png_image_free(&png);
    return std::nullopt;
  }
  if (png.width == 0 || png.height == 0 || png.width > static_cast<png_uint_32>(kMaxImageSide) ||
      png.height > static_cast<png_uint_32>(kMaxImageSide)) {
    Log::warn("png: refused a ", png.width, " x ", png.height, " picture");
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
    Log::debug("png: ", png.message);
    png_image_free(&png);
    return std::nullopt;
  }
  png_image_free(&png);
  if (!image.valid()) return std::nullopt;
  image.opaque = true;
  for (std::size_t i = 3; i < image.rgba.size() && image.opaque; i += 4)
    image.opaque = image.rgba[i] == 255;
  return image;
}

std::vector<std::uint8_t> encodePng(const Image& image) {
  if (!image.valid()) {
    Log::warn("png: cannot encode an invalid ", image.width, " x ", image.height, " image");
    return {};
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr) == 0) {
    Log::error("png: encoding failed: ", png.message);
    return {};
  }
  std::vector<std::uint8_t> out(size);
  if (png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr) == 0) {
    Log::error("png: encoding failed: ", png.message);
    return {};
  }
  out.resize(size);
  return out;
}

std::optional<Image> loadPngFile(const std::string& path) {
  auto bytes = readAllBytes(path, kMaxPngFileBytes);
  if (!bytes) return std::nullopt;
  auto image = decodePng(*bytes);
  if (!image) Log::warn("png: ", path, " is not a readable PNG");
  return image;
}

std::optional<PngSize> pngFileSize(const std::string& path) {
  // The signature, then the first chunk, which must be IHDR: length, type, width, height.
  std::uint8_t head[24];
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  const bool read = std::fread(head, 1, sizeof head, f) == sizeof head;
  std::fclose(f);
  if (!read || png_sig_cmp(head, 0, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
    return std::nullopt;
  auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
           (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
  };
  const std::uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxImageSide) ||
      h > static_cast<std::uint32_t>(kMaxImageSide))
    return std::nullopt;
  return PngSize{static_cast<int>(w), static_cast<int>(h)};
}

namespace {
std::map<std::string, std::shared_ptr<const Image>, std::less<>>& runtimeImages() {
  static std::map<std::string, std::shared_ptr<const Image>, std::less<>> images;
  return images;
}
}  // namespace

bool setRuntimeImage(const std::string& name, std::shared_ptr<const Image> image) {
  if (!name.starts_with(kRuntimeImagePrefix) || !image || !image->valid()) {
    Log::warn("runtime picture '", name, "' refused");
    return false;
  }
  runtimeImages()[name] = std::move(image);
  return true;
}

void clearRuntimeImages() {
  runtimeImages().clear();
}

std::shared_ptr<const Image> runtimeImage(std::string_view name) {
  auto it = runtimeImages().find(name);
  return it == runtimeImages().end() ? nullptr : it->second;
}

}  // namespace scene
