#include "scene/RenderSdl.h"

#include <algorithm>
#include <cmath>

#include "scene/Drawable.h"
#include "scene/Files.h"
#include "scene/Log.h"
#include "scene/Node.h"

namespace scene {

namespace {
// Prescaled copies may use this much memory before the least recently used go.
constexpr size_t kScaledBudget = 64u * 1024u * 1024u;
// Turned copies: a few hundred sprite-sized pictures.
constexpr size_t kTurnedBudget = 12u * 1024u * 1024u;
// Turned copies are made for angles in these steps (degrees); a turning sprite shows the
// nearest. The game turns its sprites by whole degrees, mostly several a frame.
constexpr float kTurnStep = 2.0f;
// 360 / 2 = 180 steps; a step index runs from 0 to 179.
constexpr int kTurnSteps = static_cast<int>(360.0f / kTurnStep);
// Larger than this (pixels a side), a turned sprite is drawn directly.
constexpr int kMaxTurnedSide = 256;
// More new sizes than this for one region within the window: it is being scaled every frame.
constexpr size_t kMissLimit = 6;
// Counted in frames, not milliseconds.
constexpr uint64_t kMissWindow = 30;
// Pixels a side; for larger sizes scaledEntry() gives nothing and drawItem() falls back to the
// whole texture.
constexpr int kMaxPrescaleSide = 4096;

// Region corners are rounded to 1/10000, so 0.2 is written as 2000 and float noise in the same
// frame of a sheet does not create a second copy.
std::string scaledKey(const std::string& name, const UvRegion& r) {
  auto q = [](float v) { return std::to_string(std::lround(v * 10000.0f)); };
  return name + '|' + q(r.u0) + ',' + q(r.v0) + ',' + q(r.u1) + ',' + q(r.v1);
}

uint8_t channel(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextureCache::~TextureCache() {
  for (auto& [name, tex] : full_)
    if (tex) SDL_DestroyTexture(tex);
  for (auto& [key, e] : scaled_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [key, e] : turned_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

const Image* TextureCache::image(const std::string& name) {
  auto it = images_.find(name);
  if (it != images_.end()) return it->second.get();
  std::unique_ptr<Image> img;
  if (name.starts_with(kRuntimeImagePrefix)) {
    if (auto made = runtimeImage(name)) img = std::make_unique<Image>(*made);
  } else if (const auto path = resourcePath(name)) {
    if (auto loaded = loadPngFile(*path)) img = std::make_unique<Image>(std::move(*loaded));
  }
  if (!img) Log::warn("texture missing: ", name, " (drawn as a solid quad)");
  return images_.emplace(name, std::move(img)).first->second.get();
}

SDL_Texture* TextureCache::upload(const Image& image) {
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!tex) {
    Log::warn("texture upload failed: ", SDL_GetError());
    return nullptr;
  }
  // The software renderer draws into ARGB8888; matching it keeps blits free of conversion.
  std::vector<uint32_t> px(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (size_t i = 0; i < px.size(); ++i) {
    const uint8_t* s = &image.rgba[i * 4];
    px[i] = (uint32_t{s[3]} << 24) | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
  }
  SDL_UpdateTexture(tex, nullptr, px.data(), image.width * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return tex;
}

SDL_Texture* TextureCache::full(const std::string& name, const Image& image) {
  auto it = full_.find(name);
  if (it != full_.end()) return it->second;
  SDL_Texture* tex = upload(image);
  full_.emplace(name, tex);
  return tex;
}

SDL_Texture* TextureCache::scaled(const std::string& name, const Image& image,
                                  const UvRegion& region, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPrescaleSide || height > kMaxPrescaleSide)
    return nullptr;
  const std::string base = scaledKey(name, region);
  const std::string key = base + '|' + std::to_string(width) + 'x' + std::to_string(height);
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  auto& misses = misses_[base];
  while (!misses.empty() && misses.front() + kMissWindow < frame_) misses.pop_front();
  if (misses.size() >= kMissLimit && region.insideTexture()) return nullptr;
  misses.push_back(frame_);
  SDL_Texture* tex = upload(resampleRegion(image, region, width, height));
  if (!tex) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
  scaled_.emplace(key, Entry{tex, bytes, frame_});
  scaledBytes_ += bytes;
  return tex;
}

SDL_Texture* TextureCache::turned(const std::string& key, int width, int height,
                                  const std::function<void()>& paint) {
  auto it = turned_.find(key);
  if (it != turned_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
  if (turnedBytes_ + bytes > kTurnedBudget) {
    evict(turned_, turnedBytes_, kTurnedBudget - std::min(kTurnedBudget, bytes), frame_);
    if (turnedBytes_ + bytes > kTurnedBudget) return nullptr;
  }
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, width, height);
  if (!tex) return nullptr;
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, tex) != 0) {
    SDL_DestroyTexture(tex);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  paint();
  SDL_SetRenderTarget(renderer_, before);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  turned_.emplace(key, Entry{tex, bytes, frame_});
  turnedBytes_ += bytes;
  return tex;
}

void TextureCache::evict(std::unordered_map<std::string, Entry>& map, size_t& bytes, size_t budget,
                         uint64_t frame) {
  if (bytes <= budget) return;
  std::vector<std::pair<uint64_t, std::string>> order;
  order.reserve(map.size());
  for (const auto& [key, e] : map) order.emplace_back(e.lastUsed, key);
  std::sort(order.begin(), order.end());
  for (const auto& [used, key] : order) {
    // What this frame drew stays: it may be drawn again in this frame's other rectangles.
    if (bytes <= budget || used >= frame) break;
    auto it = map.find(key);
    bytes -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    map.erase(it);
  }
}

void TextureCache::endFrame() {
  ++frame_;
  evict(turned_, turnedBytes_, kTurnedBudget, frame_ - 1);
  if (scaledBytes_ <= kScaledBudget) return;
  evict(scaled_, scaledBytes_, kScaledBudget * 3 / 4, frame_ - 1);
  // Forget miss history of regions not seen for a while.
  for (auto it = misses_.begin(); it != misses_.end();) {
    if (it->second.empty() || it->second.back() + kMissWindow < frame_)
      it = misses_.erase(it);
    else
      ++it;
  }
}

namespace {
void drawGeometry(SDL_Renderer* r, SDL_Texture* tex, const PlacedQuad& q, SDL_Color c,
                  const float (&uv)[4][2]) {
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {q.corner[i].x, q.corner[i].y};
    v[i].color = c;
    v[i].tex_coord = {uv[i][0], uv[i][1]};
  }
  // Two triangles sharing the diagonal from corner 0 to corner 2. Corners run bottom left, bottom
  // right, top right, top left, and uv must be given in that order, with its second value counted
  // downward.
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, tex, v, 4, kIndices, 6);
}
}  // namespace

bool SdlPainter::drawTurned(const std::string& baseKey, SDL_Texture* upright, const PlacedQuad& q,
                            SDL_Color c, int w, int h) {
  float minX = q.corner[0].x, maxX = minX, minY = q.corner[0].y, maxY = minY;
  for (const Vec2& p : q.corner) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const Vec2 centre{(minX + maxX) * 0.5f, (minY + maxY) * 0.5f};
  const Vec2 along = q.corner[1] - q.corner[0], up = q.corner[3] - q.corner[0];
  // The quad's own angle on screen, snapped to the nearest step: the copy shows that angle.
  const float angle = std::atan2(along.y, along.x) * 180.0f / 3.14159265f;
  int step = static_cast<int>(std::lround(angle / kTurnStep)) % kTurnSteps;
  if (step < 0) step += kTurnSteps;
  const float turn = degToRad(static_cast<float>(step) * kTurnStep - angle);
  const float ct = std::cos(turn), st = std::sin(turn);
  Vec2 offset[4];
  float reachX = 0, reachY = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 d = q.corner[i] - centre;
    offset[i] = {d.x * ct - d.y * st, d.x * st + d.y * ct};
    reachX = std::max(reachX, std::fabs(offset[i].x));
    reachY = std::max(reachY, std::fabs(offset[i].y));
  }
  const int tw = static_cast<int>(std::ceil(reachX * 2)) + 2;
  const int th = static_cast<int>(std::ceil(reachY * 2)) + 2;
  if (tw > kMaxTurnedSide || th > kMaxTurnedSide) return false;
  const bool mirrored = along.x * up.y - along.y * up.x > 0;
  const std::string key = baseKey + '|' + std::to_string(w) + 'x' + std::to_string(h) +
                          (mirrored ? "|m" : "|") + std::to_string(step);
  SDL_Texture* tex = cache_.turned(key, tw, th, [&] {
    PlacedQuad local = q;
    for (int i = 0; i < 4; ++i)
      local.corner[i] = {static_cast<float>(tw) * 0.5f + offset[i].x,
                         static_cast<float>(th) * 0.5f + offset[i].y};
    static const float kUnit[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Copied as it is, alpha included: blended when the copy is drawn.
    SDL_SetTextureBlendMode(upright, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(upright, 255, 255, 255);
    SDL_SetTextureAlphaMod(upright, 255);
    drawGeometry(renderer_, upright, local, SDL_Color{255, 255, 255, 255}, kUnit);
    SDL_SetTextureBlendMode(upright, SDL_BLENDMODE_BLEND);
  });
  if (!tex) return false;
  const SDL_Rect dst{static_cast<int>(std::lround(centre.x - static_cast<float>(tw) * 0.5f)),
                     static_cast<int>(std::lround(centre.y - static_cast<float>(th) * 0.5f)), tw,
                     th};
  SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(tex, c.a);
  SDL_RenderCopy(renderer_, tex, nullptr, &dst);
  return true;
}

size_t SdlPainter::paint(const World& world, const std::vector<DrawItem>& items, int outW, int outH,
                         const std::vector<PixelRect>* damage) {
  const Viewport vp = letterbox(world.screenSize(), outW, outH);
  const PixelRect screen{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.w),
                         static_cast<int>(vp.h)};

  SDL_RenderSetClipRect(renderer_, nullptr);
  size_t drawn = 0;
  if (!damage) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect clip{screen.x, screen.y, screen.w, screen.h};
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const DrawItem& item : items) drawItem(item);
    drawn = items.size();
  } else {
    std::vector<bool> touched(items.size(), false);
    for (const PixelRect& r : *damage) {
      const PixelRect area = r.intersected(screen);
      if (area.empty()) continue;
      const SDL_Rect clip{area.x, area.y, area.w, area.h};
      SDL_RenderSetClipRect(renderer_, &clip);
      // The same black a whole frame starts from.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderFillRect(renderer_, &clip);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].bounds.overlaps(area)) continue;
        drawItem(items[i]);
        touched[i] = true;
      }
    }
    drawn = static_cast<size_t>(std::count(touched.begin(), touched.end(), true));
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  cache_.endFrame();
  return drawn;
}

void SdlPainter::drawItem(const DrawItem& item) {
  const Drawable& d = *item.node->drawable();
  const SDL_Color c{channel(item.color.r), channel(item.color.g), channel(item.color.b),
                    channel(item.color.a)};
  if (c.a == 0) return;
  const PlacedQuad& q = item.quad;
  float minX = q.corner[0].x, maxX = minX, minY = q.corner[0].y, maxY = minY;
  for (const Vec2& p : q.corner) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const int w = std::max(1, static_cast<int>(std::lround(q.width)));
  const int h = std::max(1, static_cast<int>(std::lround(q.height)));
  const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
  const SDL_Rect dst{static_cast<int>(std::lround(cx - static_cast<float>(w) * 0.5f)),
                     static_cast<int>(std::lround(cy - static_cast<float>(h) * 0.5f)), w, h};
  const int flip = (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
  const Image* img = d.texture().empty() ? nullptr : cache_.image(d.texture());
  if (!img) {
    if (q.axisAligned) {
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRect(renderer_, &dst);
    } else {
      static const float kNoUv[4][2] = {};
      drawGeometry(renderer_, nullptr, q, c, kNoUv);
    }
    return;
  }
  const UvRegion region = textureRegion(d);
  if (SDL_Texture* tex = cache_.scaled(d.texture(), *img, region, w, h)) {
    static const float kUnit[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    if (q.axisAligned) {
      SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(tex, c.a);
      if (flip == 0)
        SDL_RenderCopy(renderer_, tex, nullptr, &dst);
      else
        SDL_RenderCopyEx(renderer_, tex, nullptr, &dst, 0, nullptr,
                         static_cast<SDL_RendererFlip>(flip));
    } else if (!drawTurned(scaledKey(d.texture(), region), tex, q, c, w, h)) {
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      drawGeometry(renderer_, tex, q, c, kUnit);
    }
    return;
  }
  // Being rescaled every frame: let the renderer scale the full texture's region.
  SDL_Texture* tex = cache_.full(d.texture(), *img);
  if (!tex) return;
  const float u0 = region.u0, u1 = region.u1, t0 = 1 - region.v0, t1 = 1 - region.v1;
  if (q.axisAligned && region.insideTexture()) {
    const float iw = static_cast<float>(img->width), ih = static_cast<float>(img->height);
    const SDL_Rect src{static_cast<int>(std::lround(std::min(u0, u1) * iw)),
                       static_cast<int>(std::lround(std::min(t0, t1) * ih)),
                       std::max(1, static_cast<int>(std::lround(std::fabs(u1 - u0) * iw))),
                       std::max(1, static_cast<int>(std::lround(std::fabs(t1 - t0) * ih)))};
    const int mirror =
        flip ^ (u1 < u0 ? SDL_FLIP_HORIZONTAL : 0) ^ (t0 < t1 ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    if (mirror == 0)
      SDL_RenderCopy(renderer_, tex, &src, &dst);
    else
      SDL_RenderCopyEx(renderer_, tex, &src, &dst, 0, nullptr,
                       static_cast<SDL_RendererFlip>(mirror));
  } else {
    const float uv[4][2] = {{u0, t0}, {u1, t0}, {u1, t1}, {u0, t1}};
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    drawGeometry(renderer_, tex, q, c, uv);
  }
}

}  // namespace scene
