#include "scene/render/RenderOffscreen.h"

#include "scene/render/RenderSdl.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace scene {

struct OffscreenRenderer::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlPainter> painter;
  ~Impl() {
    painter.reset();  // its textures belong to the renderer
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

OffscreenRenderer::OffscreenRenderer(ScreenSize size)
    : size_(size), impl_(std::make_unique<Impl>()) {
  if (size.width <= 0 || size.height <= 0 || size.width > kMaxImageSide ||
      size.height > kMaxImageSide) {
    Log::error("offscreen renderer: bad size ", size.width, "x", size.height);
    return;
  }
  impl_->surface =
      SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (!impl_->renderer) {
    Log::error("offscreen renderer: ", SDL_GetError());
    return;
  }
  impl_->painter = std::make_unique<SdlPainter>(impl_->renderer);
  impl_->painter->setTarget(impl_->surface);
}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::ok() const {
  return impl_->painter != nullptr;
}

void OffscreenRenderer::setPlainPaint(bool on) {
  if (impl_->painter) impl_->painter->setPlain(on);
}

bool OffscreenRenderer::keepsPixels() const {
  return true;
}

size_t OffscreenRenderer::render(const World& world, const std::vector<DrawItem>& items,
                                 const std::vector<PixelRect>* damage) {
  if (!impl_->painter) return 0;
  const size_t n = impl_->painter->paint(world, items, size_.width, size_.height, damage);
  SDL_RenderPresent(impl_->renderer);
  return n;
}

OffscreenRenderer::Rgba OffscreenRenderer::pixel(int x, int y) const {
  const SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {};
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  uint32_t p = 0;
  SDL_memcpy(&p, row + static_cast<ptrdiff_t>(x) * 4, 4);
  return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
          static_cast<uint8_t>(p >> 24)};
}

Image OffscreenRenderer::capture() const {
  Image img;
  if (!impl_->surface) return img;
  img.width = size_.width;
  img.height = size_.height;
  img.rgba.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4u);
  size_t o = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Rgba p = pixel(x, y);
      img.rgba[o++] = p.r;
      img.rgba[o++] = p.g;
      img.rgba[o++] = p.b;
      img.rgba[o++] = 255;  // the frame is opaque; what is not drawn is black
    }
  return img;
}

bool OffscreenRenderer::savePng(const std::string& path) const {
  const std::vector<uint8_t> png = encodePng(capture());
  if (png.empty() || !writeAllBytes(path, png)) {
    Log::error("screenshot not written: ", path);
    return false;
  }
  Log::info("screenshot written: ", path);
  return true;
}

}  // namespace scene
