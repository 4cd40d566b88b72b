#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "scene/render/ImageDecode.h"
#include "scene/system/Log.h"

namespace scene {

namespace {

// Averages rows of RGBA pixels into a smaller picture: each source pixel lands in exactly one
// output pixel, premultiplied, so a shrunk edge keeps its colour.
class Shrinker {
 public:
  Shrinker(int width, int height, int outWidth, int outHeight)
      : width_(width),
        height_(height),
        sums_(static_cast<size_t>(outWidth) * 4u, 0),
        counts_(static_cast<size_t>(outWidth), 0) {
    out_.width = outWidth;
    out_.height = outHeight;
    out_.rgba.assign(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * 4u, 0);
    colOf_.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
      colOf_[static_cast<size_t>(x)] =
          static_cast<int>(static_cast<long long>(x) * outWidth / width);
  }

  void row(int y, const std::uint8_t* rgba) {
    const int oy = static_cast<int>(static_cast<long long>(y) * out_.height / height_);
    if (oy != at_) flush();
    at_ = oy;
    for (int x = 0; x < width_; ++x, rgba += 4) {
      const auto ox = static_cast<size_t>(colOf_[static_cast<size_t>(x)]);
      const std::uint64_t a = rgba[3];
      sums_[ox * 4] += rgba[0] * a;
      sums_[ox * 4 + 1] += rgba[1] * a;
      sums_[ox * 4 + 2] += rgba[2] * a;
      sums_[ox * 4 + 3] += a;
      ++counts_[ox];
    }
  }

  int width() const { return out_.width; }
  int height() const { return out_.height; }

  Image finish() {
    flush();
    out_.opaque = true;
    for (size_t i = 3; i < out_.rgba.size() && out_.opaque; i += 4)
      out_.opaque = out_.rgba[i] == 255;
    return std::move(out_);
  }

 private:
  void flush() {
    if (at_ < 0 || at_ >= out_.height) return;
    std::uint8_t* o = &out_.rgba[static_cast<size_t>(at_) * static_cast<size_t>(out_.width) * 4u];
    for (size_t ox = 0; ox < counts_.size(); ++ox, o += 4) {
      const std::uint64_t n = counts_[ox], a = sums_[ox * 4 + 3];
      if (n == 0) continue;
      // Straight colour back from the premultiplied sums.
      for (int c = 0; c < 3; ++c)
        o[c] = a == 0 ? 0
                      : static_cast<std::uint8_t>(std::min<std::uint64_t>(
                            255, (sums_[ox * 4 + static_cast<size_t>(c)] + a / 2) / a));
      o[3] = static_cast<std::uint8_t>((a + n / 2) / n);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    std::fill(counts_.begin(), counts_.end(), 0);
  }

  int width_, height_;
  Image out_;
  std::vector<std::uint64_t> sums_;
  std::vector<std::uint64_t> counts_;
  std::vector<int> colOf_;
  int at_ = -1;
};

struct PngInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

void readPng(png_structp png, png_bytep out, png_size_t wanted) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (in->bytes.size() - in->at < wanted) png_error(png, "the stream ends early");
  std::memcpy(out, in->bytes.data() + in->at, wanted);
  in->at += wanted;
}

void pngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

struct Fit {
  int width = 0, height = 0;
};
Fit fitted(int width, int height, int maxWidth, int maxHeight) {
  const double s =
      std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
  return {std::clamp(static_cast<int>(std::lround(width * s)), 1, maxWidth),
          std::clamp(static_cast<int>(std::lround(height * s)), 1, maxHeight)};
}

// The rows of a PNG read one at a time into the shrinker: what is kept is the row and the
// shrunk picture. Nothing with a destructor is made between setjmp and the end of the reading,
// as libpng leaves by longjmp on a broken stream.
bool shrinkPng(png_structp png, png_infop info, std::vector<std::uint8_t>& rowBuffer,
               Shrinker*& shrinker, std::vector<Shrinker>& holder, int maxWidth, int maxHeight) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || w > static_cast<png_uint_32>(kMaxImageSide) ||
      h > static_cast<png_uint_32>(kMaxImageSide) ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
    return false;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4u) return false;
  rowBuffer.resize(static_cast<std::size_t>(w) * 4u);
  const Fit f = fitted(static_cast<int>(w), static_cast<int>(h), maxWidth, maxHeight);
  holder.emplace_back(static_cast<int>(w), static_cast<int>(h), f.width, f.height);
  shrinker = &holder.back();
  for (png_uint_32 y = 0; y < h; ++y) {
    png_read_row(png, rowBuffer.data(), nullptr);
    shrinker->row(static_cast<int>(y), rowBuffer.data());
  }
  return true;
}

}  // namespace

std::optional<Image> decodeImageToFit(std::span<const std::uint8_t> bytes, int maxWidth,
                                      int maxHeight, bool* shrunk) {
  if (shrunk) *shrunk = false;
  if (maxWidth <= 0 || maxHeight <= 0) return std::nullopt;
  const std::optional<ImageFormat> format = imageFormatOf(bytes);
  if (!format) return std::nullopt;
  if (*format == ImageFormat::Png) {
    // A picture that fits already is read whole, as decodeImage reads it.
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&header, bytes.data(), bytes.size()) == 0) {
      png_image_free(&header);
      return std::nullopt;
    }
    const png_uint_32 w = header.width, h = header.height;
    png_image_free(&header);
    if (w > static_cast<png_uint_32>(maxWidth) || h > static_cast<png_uint_32>(maxHeight)) {
      png_structp png =
          png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
      png_infop info = png ? png_create_info_struct(png) : nullptr;
      if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
      }
      PngInput input{bytes};
      png_set_read_fn(png, &input, readPng);
      std::vector<std::uint8_t> row;
      std::vector<Shrinker> holder;
      holder.reserve(1);
      Shrinker* shrinker = nullptr;
      const bool ok = shrinkPng(png, info, row, shrinker, holder, maxWidth, maxHeight);
      png_destroy_read_struct(&png, &info, nullptr);
      if (ok && shrinker) {
        Log::debug("image: a ", w, " x ", h, " PNG kept at ", shrinker->width(), " x ",
                   shrinker->height());
        Image image = shrinker->finish();
        if (!image.valid()) return std::nullopt;
        if (shrunk) *shrunk = true;
        return image;
      }
      if (!ok) Log::debug("image: PNG not read row by row; reading it whole");
    }
  }
  std::optional<Image> whole = decodeImage(bytes);
  if (!whole || (whole->width <= maxWidth && whole->height <= maxHeight)) return whole;
  const Fit f = fitted(whole->width, whole->height, maxWidth, maxHeight);
  Shrinker s(whole->width, whole->height, f.width, f.height);
  for (int y = 0; y < whole->height; ++y)
    s.row(y, &whole->rgba[static_cast<size_t>(y) * static_cast<size_t>(whole->width) * 4u]);
  Log::debug("image: a ", whole->width, " x ", whole->height, " picture kept at ", f.width, " x ",
             f.height);
  Image image = s.finish();
  if (!image.valid()) return std::nullopt;
  if (shrunk) *shrunk = true;
  return image;
}

}  // namespace scene
