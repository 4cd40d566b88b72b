#pragma once

#include <cstdint>

#include "scene/render/Image.h"

namespace scene {

class Drawable;

// A texture region in texture coordinates: u to the right, v upward from the texture's bottom
// edge (a 2 x 5 sheet's top-left frame is offset (0, 0.5) with tiling (0.2, 0.5)). Outside 0..1
// the texture repeats; u1 < u0 or v1 < v0 mirrors it.
struct UvRegion {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // Lies within one copy of the texture, so it can be cut out as a rectangle.
  bool insideTexture() const;
  // Shifted by whole textures into 0..1 where it fits in one copy (offset 1.5 is offset 0.5).
  UvRegion wrapped() const;
};
UvRegion textureRegion(const Drawable& d);

// The region resampled to width x height pixels (area-averaged when shrinking, bilinear when
// growing, in premultiplied alpha). Sampling stays inside a region that lies within the
// texture, so neighbouring frames of a sheet do not bleed in.
Image resampleRegion(const Image& src, const UvRegion& region, int width, int height);

// The same picture made with pixman, many times faster: bilinear when growing or halving (where
// it equals the 2 x 2 average), box-filtered otherwise. Writes width * height ARGB8888 pixels
// (straight alpha, rows top to bottom) to `argb`, the layout SDL textures take, or premultiplied
// (pixman's own) when asked. False when the picture or size is unusable or pixman cannot make
// its images. An opaque picture is scaled from its own pixels, without a copy.
bool scaleRegion(const Image& src, const UvRegion& region, int width, int height,
                 std::uint32_t* argb, bool premultipliedOut = false);

}  // namespace scene
