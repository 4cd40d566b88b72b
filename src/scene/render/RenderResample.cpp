#include "scene/render/RenderResample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include <pixman.h>

#include "scene/core/Drawable.h"
#include "scene/system/Log.h"

namespace scene {

namespace {
constexpr float kEdge = 1e-4f;

struct Px {
  float r = 0, g = 0, b = 0, a = 0;
};

// Integer pixel range [lo, hi] sampling may touch along one axis.
struct Span {
  bool clamp = false;
  int lo = 0, hi = 0, size = 1;
  int index(int i) const {
    if (clamp) return std::clamp(i, lo, hi);
    const int m = i % size;
    return m < 0 ? m + size : m;
  }
};

Span makeSpan(float a, float b, int size, bool clamp) {
  Span s;
  s.size = std::max(size, 1);
  s.clamp = clamp;
  if (clamp) {
    const float lo = std::min(a, b) * static_cast<float>(size);
    const float hi = std::max(a, b) * static_cast<float>(size);
    s.lo = std::clamp(static_cast<int>(std::floor(lo + 1e-3f)), 0, s.size - 1);
    s.hi = std::clamp(static_cast<int>(std::ceil(hi - 1e-3f)) - 1, s.lo, s.size - 1);
  }
  return s;
}

Px fetch(const Image& img, int x, int y) {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4u;
  const float a = img.rgba[i + 3] / 255.0f;
  return {img.rgba[i] / 255.0f * a, img.rgba[i + 1] / 255.0f * a, img.rgba[i + 2] / 255.0f * a, a};
}

// Bilinear in pixel-index space (pixel i's centre is at i).
Px bilinear(const Image& img, const Span& sx, const Span& sy, float px, float py) {
  if (sx.clamp) px = std::clamp(px, static_cast<float>(sx.lo), static_cast<float>(sx.hi));
  if (sy.clamp) py = std::clamp(py, static_cast<float>(sy.lo), static_cast<float>(sy.hi));
  const float fx = std::floor(px), fy = std::floor(py);
  const float tx = px - fx, ty = py - fy;
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int xa = sx.index(x0), xb = sx.index(x0 + 1), ya = sy.index(y0), yb = sy.index(y0 + 1);
  const Px p00 = fetch(img, xa, ya), p10 = fetch(img, xb, ya);
  const Px p01 = fetch(img, xa, yb), p11 = fetch(img, xb, yb);
  auto mix = [&](float q00, float q10, float q01, float q11) {
    return (q00 * (1 - tx) + q10 * tx) * (1 - ty) + (q01 * (1 - tx) + q11 * tx) * ty;
  };
  return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
          mix(p00.b, p10.b, p01.b, p11.b), mix(p00.a, p10.a, p01.a, p11.a)};
}

uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

bool UvRegion::insideTexture() const {
  return std::min(u0, u1) >= -kEdge && std::max(u0, u1) <= 1 + kEdge &&
         std::min(v0, v1) >= -kEdge && std::max(v0, v1) <= 1 + kEdge;
}

UvRegion UvRegion::wrapped() const {
  UvRegion r = *this;
  auto shift = [](float& a, float& b) {
    const float k = std::floor(std::min(a, b) + kEdge);
    if (std::max(a, b) - k <= 1 + kEdge) {
      a -= k;
      b -= k;
    }
  };
  shift(r.u0, r.u1);
  shift(r.v0, r.v1);
  return r;
}

UvRegion textureRegion(const Drawable& d) {
  const Vec2 o = d.textureOffset(), t = d.textureScale();
  return UvRegion{o.x, o.y, o.x + t.x, o.y + t.y}.wrapped();
}

Image resampleRegion(const Image& src, const UvRegion& region, int width, int height) {
  const UvRegion r = region.wrapped();
  Image out;
  if (!src.valid() || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
  const float sw = static_cast<float>(src.width), sh = static_cast<float>(src.height);
  const bool clamp = r.insideTexture();
  // Texture v runs upward, image rows downward.
  const Span sx = makeSpan(r.u0, r.u1, src.width, clamp);
  const Span sy = makeSpan(1 - r.v1, 1 - r.v0, src.height, clamp);
  const float stepX = (r.u1 - r.u0) * sw / static_cast<float>(width);
  const float stepY = (r.v1 - r.v0) * sh / static_cast<float>(height);
  const int nx = std::clamp(static_cast<int>(std::ceil(std::fabs(stepX) - 1e-3f)), 1, 8);
  const int ny = std::clamp(static_cast<int>(std::ceil(std::fabs(stepY) - 1e-3f)), 1, 8);
  const float inv = 1.0f / static_cast<float>(nx * ny);
  for (int j = 0; j < height; ++j) {
    const float fv = (static_cast<float>(j) + 0.5f) / static_cast<float>(height);
    const float cy = (1 - (r.v1 - fv * (r.v1 - r.v0))) * sh - 0.5f;
    for (int i = 0; i < width; ++i) {
      const float fu = (static_cast<float>(i) + 0.5f) / static_cast<float>(width);
      const float cx = (r.u0 + fu * (r.u1 - r.u0)) * sw - 0.5f;
      Px acc;
      for (int b = 0; b < ny; ++b) {
        const float py = cy + ((static_cast<float>(b) + 0.5f) / static_cast<float>(ny) - 0.5f) *
                                  std::fabs(stepY);
        for (int a = 0; a < nx; ++a) {
          const float px =
              cx + ((static_cast<float>(a) + 0.5f) / static_cast<float>(nx) - 0.5f) * stepX;
          const Px p = bilinear(src, sx, sy, px, py);
          acc.r += p.r;
          acc.g += p.g;
          acc.b += p.b;
          acc.a += p.a;
        }
      }
      const float alpha = acc.a * inv;
      const float un = acc.a > 0 ? 1.0f / acc.a : 0.0f;
      const size_t o =
          (static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)) * 4u;
      out.rgba[o] = toByte(acc.r * un);
      out.rgba[o + 1] = toByte(acc.g * un);
      out.rgba[o + 2] = toByte(acc.b * un);
      out.rgba[o + 3] = toByte(alpha);
    }
  }
  return out;
}

namespace {
struct PixmanImage {
  pixman_image_t* image = nullptr;
  ~PixmanImage() {
    if (image) pixman_image_unref(image);
  }
};

uint32_t div255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// The rectangle [x0, x0 + w) x [y0, y0 + h) of an RGBA picture as premultiplied ARGB32, the
// form pixman filters in.
std::vector<uint32_t> premultiplied(const Image& src, int x0, int y0, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  uint32_t* d = px.data();
  for (int y = y0; y < y0 + h; ++y) {
    const uint8_t* s = &src.rgba[(static_cast<size_t>(y) * static_cast<size_t>(src.width) +
                                  static_cast<size_t>(x0)) *
                                 4u];
    for (int x = 0; x < w; ++x, s += 4) {
      const uint32_t a = s[3];
      if (a == 255)
        *d++ = 0xff000000u | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
      else if (a == 0)
        *d++ = 0;
      else
        *d++ = (a << 24) | (div255(s[0] * a) << 16) | (div255(s[1] * a) << 8) | div255(s[2] * a);
    }
  }
  return px;
}

// Premultiplied to straight alpha in place, by a table of 255 / alpha in 16.16.
void unpremultiply(uint32_t* px, size_t n) {
  static const auto kRecip = [] {
    std::vector<uint32_t> t(256, 0);
    for (uint32_t a = 1; a < 256; ++a) t[a] = ((255u << 16) + a / 2) / a;
    return t;
  }();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = px[i];
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0) continue;
    const uint32_t r = kRecip[a];
    auto un = [&](uint32_t c) { return std::min<uint32_t>(255, (c * r + 0x8000) >> 16); };
    px[i] = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
  }
}
}  // namespace

bool scaleRegion(const Image& src, const UvRegion& region, int width, int height, uint32_t* argb,
                 bool premultipliedOut) {
  if (!src.valid() || width <= 0 || height <= 0 || !argb) return false;
  const UvRegion r = region.wrapped();
  const bool clamp = r.insideTexture();
  const double sw = src.width, sh = src.height;
  // Destination pixel centre x + 0.5 lands on source coordinate x0 + ax * (x + 0.5), as in
  // resampleRegion; texture v runs upward, image rows downward.
  const double u0 = static_cast<double>(r.u0), u1 = static_cast<double>(r.u1);
  const double v0 = static_cast<double>(r.v0), v1 = static_cast<double>(r.v1);
  const double ax = (u1 - u0) * sw / width;
  const double ay = (v1 - v0) * sh / height;
  double bx = u0 * sw, by = (1.0 - v1) * sh;
  // A region inside the picture is cut out, so padding repeats its own edge pixels instead of
  // letting a neighbouring frame of a sheet bleed in; others repeat the whole picture.
  int cx = 0, cy = 0, cw = src.width, ch = src.height;
  if (clamp) {
    const Span sx = makeSpan(r.u0, r.u1, src.width, true);
    const Span sy = makeSpan(1 - r.v1, 1 - r.v0, src.height, true);
    cx = sx.lo;
    cw = sx.hi - sx.lo + 1;
    cy = sy.lo;
    ch = sy.hi - sy.lo + 1;
    bx -= cx;
    by -= cy;
  }
  // RGBA bytes are pixman's a8b8g8r8 on a little-endian machine, and an opaque picture is its
  // own premultiplied form: pixman reads it where it is. Others are converted first.
  std::vector<uint32_t> bits;
  PixmanImage in, out;
  if (src.opaque && std::endian::native == std::endian::little) {
    auto* at = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(src.rgba.data())) +
               static_cast<size_t>(cy) * static_cast<size_t>(src.width) + static_cast<size_t>(cx);
    in.image = pixman_image_create_bits(PIXMAN_x8b8g8r8, cw, ch, at, src.width * 4);
  } else {
    bits = premultiplied(src, cx, cy, cw, ch);
    in.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, cw, ch, bits.data(), cw * 4);
  }
  out.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, argb, width * 4);
  if (!in.image || !out.image) {
    Log::warn("scaling: pixman could not make a ", width, " x ", height, " picture");
    return false;
  }
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(ax);
  t.matrix[0][2] = pixman_double_to_fixed(bx);
  t.matrix[1][1] = pixman_double_to_fixed(ay);
  t.matrix[1][2] = pixman_double_to_fixed(by);
  pixman_image_set_transform(in.image, &t);
  pixman_image_set_repeat(in.image, clamp ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NORMAL);
  const double fx = std::fabs(ax), fy = std::fabs(ay);
  // Growing, or halving exactly (bilinear at the middle of four pixels is their average).
  auto bilinearWill = [](double f) { return f <= 1.0 + 1e-6 || std::fabs(f - 2.0) < 1e-6; };
  if (bilinearWill(fx) && bilinearWill(fy)) {
    pixman_image_set_filter(in.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  } else {
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(std::max(fx, 1.0)), pixman_double_to_fixed(std::max(fy, 1.0)),
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
    const bool set =
        params && pixman_image_set_filter(in.image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    std::free(params);
    if (!set) pixman_image_set_filter(in.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  pixman_image_composite32(PIXMAN_OP_SRC, in.image, nullptr, out.image, 0, 0, 0, 0, 0, 0, width,
                           height);
  if (!premultipliedOut)
    unpremultiply(argb, static_cast<size_t>(width) * static_cast<size_t>(height));
  return true;
}

}  // namespace scene
