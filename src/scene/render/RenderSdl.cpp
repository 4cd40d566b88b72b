#include "scene/render/RenderSdl.h"

#include <pixman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/render/ImageDecode.h"
#include "scene/render/PicturePrefetch.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace scene {

namespace {
// Textures not drawn for a while go, least recently drawn first, once all of them together
// take more than two screenfuls and this (on the software renderer they are plain memory): the
// pages left behind let go of theirs.
constexpr size_t kTextureSlack = 2u * 1024u * 1024u;
// Decoded pixels are only needed to make textures; they stay while they fit in this.
constexpr size_t kDecodedBudget = 1u * 1024u * 1024u;
// Built-in pictures this large decoded are looked at (their size) without decoding them, and
// are decoded when first drawn, straight at the size drawn when that is all they are needed
// for (a page's background, a frame): the 960 x 1760 board background never takes its 6.8 MB.
constexpr size_t kLookFromBytes = 1u * 1024u * 1024u;
// A built-in picture file is never larger than this.
constexpr size_t kMaxPictureFileBytes = 64u * 1024u * 1024u;
// Turned copies: a few hundred sprite-sized pictures.
constexpr size_t kTurnedBudget = 12u * 1024u * 1024u;
// Turned copies are made for angles in these steps (degrees); a turning sprite shows the
// nearest. The game turns its sprites by whole degrees, mostly several a frame.
constexpr float kTurnStep = 2.0f;
constexpr int kTurnSteps = static_cast<int>(360.0f / kTurnStep);
// Larger than this (pixels a side), a turned sprite is drawn directly.
constexpr int kMaxTurnedSide = 256;
// More new sizes than this for one region within the window: it is being scaled every frame.
constexpr size_t kMissLimit = 6;
constexpr uint64_t kMissWindow = 30;
constexpr int kMaxPrescaleSide = 4096;

std::string scaledKey(const std::string& name, const UvRegion& r) {
  auto q = [](float v) { return std::to_string(std::lround(v * 10000.0f)); };
  return name + '|' + q(r.u0) + ',' + q(r.v0) + ',' + q(r.u1) + ',' + q(r.v1);
}

uint8_t channel(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

size_t pixelBytes(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
}
}  // namespace

namespace {
unsigned long long newCacheId() {
  static std::atomic<unsigned long long> next{1};
  return next++;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer), id_(newCacheId()) {}

TextureCache::~TextureCache() {
  for (auto& [name, e] : full_) release(e);
  for (auto& [key, e] : scaled_) release(e);
  for (auto& [key, e] : turned_) release(e);
}

void TextureCache::release(Entry& e) {
  if (e.texture) SDL_DestroyTexture(e.texture);
  if (e.image) pixman_image_unref(e.image);
  e.texture = nullptr;
  e.image = nullptr;
}

TextureCache::Source* TextureCache::source(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) {
    it = sources_.emplace(name, Source{}).first;
    Source& s = it->second;
    // A large built-in picture not decoded ahead: its size from its file's header.
    if (!name.starts_with(kRuntimeImagePrefix) && !prefetchAsked(name))
      if (const auto path = resourcePath(name))
        if (const auto size = pngFileSize(*path);
            size && pixelBytes(size->width, size->height) >= kLookFromBytes) {
          s.info = {size->width, size->height};
          s.lazy = true;
          return &s;
        }
    // Others are decoded at the first look, to know their size and that they can be read.
    if (!pixels(name, s)) return nullptr;
  }
  return it->second.missing ? nullptr : &it->second;
}

const Image* TextureCache::keep(Source& s, std::unique_ptr<Image> img) {
  decodedBytes_ += img->rgba.size();
  s.pixels = std::move(img);
  ++s.decodes;
  s.framesNeeded = 1;
  return s.pixels.get();
}

const Image* TextureCache::pixelsFor(const std::string& name, Source& s, const UvRegion& region,
                                     int width, int height) {
  const bool whole = region.u0 == 0 && region.v0 == 0 && region.u1 == 1 && region.v1 == 1;
  if (s.missing || !s.lazy || s.pixels || !whole || width >= s.info.width ||
      height >= s.info.height)
    return pixels(name, s);
  // Only when the picture shrunk to fit the box is the box itself: no second scaling after.
  const double f = std::min(static_cast<double>(width) / s.info.width,
                            static_cast<double>(height) / s.info.height);
  if (std::lround(s.info.width * f) != width || std::lround(s.info.height * f) != height)
    return pixels(name, s);
  if (s.lastNeeded != frame_) ++s.framesNeeded;
  s.lastNeeded = frame_;
  s.lastNeededMs = SDL_GetTicks64();
  const auto path = resourcePath(name);
  const auto bytes = path ? readAllBytes(*path, kMaxPictureFileBytes) : std::nullopt;
  std::optional<Image> fitted = bytes ? decodeImageToFit(*bytes, width, height) : std::nullopt;
  if (!fitted || !fitted->valid() || fitted->width != width || fitted->height != height)
    return pixels(name, s);
  const Image* image = keep(s, std::make_unique<Image>(std::move(*fitted)));
  s.fitWidth = width;
  s.fitHeight = height;
  return image;
}

const Image* TextureCache::pixels(const std::string& name, Source& s) {
  if (s.missing) return nullptr;
  if (s.lastNeeded != frame_) ++s.framesNeeded;
  s.lastNeeded = frame_;
  s.lastNeededMs = SDL_GetTicks64();
  if (s.pixels && s.fitWidth != 0) {
    // Held at one drawn size only; needed at its own now.
    decodedBytes_ -= s.pixels->rgba.size();
    s.pixels.reset();
    s.fitWidth = s.fitHeight = 0;
  }
  if (s.pixels) return s.pixels.get();
  std::unique_ptr<Image> img;
  if (name.starts_with(kRuntimeImagePrefix)) {
    if (auto made = runtimeImage(name)) img = std::make_unique<Image>(*made);
  } else if (auto ahead = takePrefetched(name)) {
    img = std::move(ahead);
  } else if (const auto path = resourcePath(name)) {
    if (auto loaded = loadPngFile(*path)) img = std::make_unique<Image>(std::move(*loaded));
  }
  if (!img || !img->valid() ||
      (s.lazy && (img->width != s.info.width || img->height != s.info.height))) {
    Log::warn("texture missing: ", name, " (drawn as a solid quad)");
    s.missing = true;
    s.pixels.reset();
    return nullptr;
  }
  s.info = {img->width, img->height};
  return keep(s, std::move(img));
}

const TextureCache::Picture* TextureCache::picture(const std::string& name, DrawCacheNote* note) {
  // Sources are never removed while the cache lives, so a note of this cache stays good.
  if (note && note->owner == id_ && note->source)
    return &static_cast<const Source*>(note->source)->info;
  Source* s = source(name);
  if (note && s) {
    if (note->owner != id_) *note = DrawCacheNote{id_};
    note->source = s;
  }
  return s ? &s->info : nullptr;
}

SDL_Texture* TextureCache::upload(const uint32_t* argb, int width, int height) {
  // The software renderer draws into ARGB8888; matching it keeps blits free of conversion.
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, width, height);
  if (!tex) {
    Log::warn("texture upload failed: ", SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(tex, nullptr, argb, width * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return tex;
}

SDL_Texture* TextureCache::full(const std::string& name) {
  auto it = full_.find(name);
  if (it != full_.end()) {
    it->second.lastUsed = frame_;
    it->second.lastUsedMs = SDL_GetTicks64();
    return it->second.texture;
  }
  Source* s = source(name);
  const Image* image = s ? pixels(name, *s) : nullptr;
  if (!image) return nullptr;
  std::vector<uint32_t> px(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
  for (size_t i = 0; i < px.size(); ++i) {
    const uint8_t* p = &image->rgba[i * 4];
    px[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  SDL_Texture* tex = upload(px.data(), image->width, image->height);
  if (!tex) return nullptr;
  const size_t bytes = pixelBytes(image->width, image->height);
  full_.emplace(name, Entry{tex, nullptr, bytes, frame_, SDL_GetTicks64()});
  textureBytes_ += bytes;
  Log::debug("texture: ", name, " whole at ", image->width, " x ", image->height);
  return tex;
}

TextureCache::Entry* TextureCache::scaledEntry(const std::string& name, const UvRegion& region,
                                               int width, int height, DrawCacheNote* note) {
  if (width <= 0 || height <= 0 || width > kMaxPrescaleSide || height > kMaxPrescaleSide)
    return nullptr;
  if (note && note->owner == id_ && note->generation == generation_ && note->entry &&
      note->width == width && note->height == height && note->u0 == region.u0 &&
      note->v0 == region.v0 && note->u1 == region.u1 && note->v1 == region.v1) {
    auto* e = static_cast<Entry*>(note->entry);
    e->lastUsed = frame_;
    e->lastUsedMs = SDL_GetTicks64();
    return e;
  }
  auto remember = [&](Entry* e) {
    if (!note) return e;
    if (note->owner != id_) *note = DrawCacheNote{id_};
    note->generation = generation_;
    note->entry = e;
    note->width = width;
    note->height = height;
    note->u0 = region.u0;
    note->v0 = region.v0;
    note->u1 = region.u1;
    note->v1 = region.v1;
    return e;
  };
  const std::string base = scaledKey(name, region);
  std::string key = base + '|' + std::to_string(width) + 'x' + std::to_string(height);
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.lastUsed = frame_;
    it->second.lastUsedMs = SDL_GetTicks64();
    return remember(&it->second);
  }
  auto& misses = misses_[base];
  while (!misses.empty() && misses.front() + kMissWindow < frame_) misses.pop_front();
  if (misses.size() >= kMissLimit && region.insideTexture()) return nullptr;
  misses.push_back(frame_);
  Log::debug("texture: ", key);
  return remember(
      &scaled_.emplace(std::move(key), Entry{nullptr, nullptr, 0, frame_, SDL_GetTicks64()})
           .first->second);
}

bool TextureCache::scalePixels(const std::string& name, const UvRegion& region, int width,
                               int height, std::vector<uint32_t>& px) {
  Source* s = source(name);
  const Image* image = s ? pixelsFor(name, *s, region, width, height) : nullptr;
  if (!image) return false;
  px.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (scaleRegion(*image, region, width, height, px.data())) return true;
  // pixman could not help: the slow exact path.
  const Image slow = resampleRegion(*image, region, width, height);
  if (!slow.valid()) return false;
  for (size_t i = 0; i < px.size(); ++i) {
    const uint8_t* p = &slow.rgba[i * 4];
    px[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return true;
}

namespace {
bool allOpaque(const std::vector<uint32_t>& px) {
  return std::all_of(px.begin(), px.end(), [](uint32_t argb) { return (argb >> 24) == 0xffu; });
}

// pixman blends premultiplied colours, SDL's textures hold them straight.
uint32_t premultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
}

uint32_t unpremultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  auto un = [a](uint32_t c) { return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u; };
  return (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
}

// Rows of width pixels from one picture to another (strides in pixels), each pixel through fn.
void convertRows(const uint32_t* in, int inStride, uint32_t* out, int outStride, int width,
                 int height, uint32_t (*fn)(uint32_t)) {
  for (int y = 0; y < height; ++y)
    std::transform(in + static_cast<ptrdiff_t>(y) * inStride,
                   in + static_cast<ptrdiff_t>(y) * inStride + width,
                   out + static_cast<ptrdiff_t>(y) * outStride, fn);
}
}  // namespace

void TextureCache::holdCopy(Entry& e, bool opaque, int width, int height) {
  e.opaque = opaque;
  e.bytes += pixelBytes(width, height);
  textureBytes_ += pixelBytes(width, height);
}

SDL_Texture* TextureCache::scaled(const std::string& name, const UvRegion& region, int width,
                                  int height, bool* opaque, DrawCacheNote* note) {
  Entry* e = scaledEntry(name, region, width, height, note);
  if (!e) return nullptr;
  if (!e->texture) {
    std::vector<uint32_t> px;
    if (e->image) {
      // From the pixman copy, rather than decoding and scaling the picture again.
      px.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
      convertRows(pixman_image_get_data(e->image), pixman_image_get_stride(e->image) / 4, px.data(),
                  width, width, height, unpremultiplied);
    } else if (!scalePixels(name, region, width, height, px)) {
      return nullptr;
    }
    e->texture = upload(px.data(), width, height);
    if (!e->texture) return nullptr;
    holdCopy(*e, allOpaque(px), width, height);
  }
  if (opaque) *opaque = e->opaque;
  return e->texture;
}

pixman_image* TextureCache::scaledImage(const std::string& name, const UvRegion& region, int width,
                                        int height, bool* opaque, DrawCacheNote* note) {
  Entry* e = scaledEntry(name, region, width, height, note);
  if (!e) return nullptr;
  if (!e->image) {
    Source* s = source(name);
    const Image* image = s ? pixelsFor(name, *s, region, width, height) : nullptr;
    if (!image) return nullptr;
    pixman_image_t* img =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, width * 4);
    if (!img) return nullptr;
    auto* bits = pixman_image_get_data(img);
    // Scaled straight into the copy, in the premultiplied form it is drawn in.
    if (pixman_image_get_stride(img) != width * 4 ||
        !scaleRegion(*image, region, width, height, bits, true)) {
      std::vector<uint32_t> px;
      if (!scalePixels(name, region, width, height, px)) {
        pixman_image_unref(img);
        return nullptr;
      }
      convertRows(px.data(), width, bits, pixman_image_get_stride(img) / 4, width, height,
                  premultiplied);
    }
    e->image = img;
    const uint32_t* rows = bits;
    const int stride = pixman_image_get_stride(img) / 4;
    bool all = true;
    for (int y = 0; y < height && all; ++y)
      all = std::all_of(rows + static_cast<ptrdiff_t>(y) * stride,
                        rows + static_cast<ptrdiff_t>(y) * stride + width,
                        [](uint32_t argb) { return (argb >> 24) == 0xffu; });
    holdCopy(*e, all, width, height);
  }
  if (opaque) *opaque = e->opaque;
  return e->image;
}

void TextureCache::prescale(const std::vector<ScaleWanted>& wanted) {
  struct Job {
    Entry* entry;
    const Image* image;
    UvRegion region;
    int width, height;
    pixman_image_t* out = nullptr;
    bool ok = false;
  };
  std::vector<Job> jobs;
  for (const ScaleWanted& w : wanted) {
    Entry* e = scaledEntry(*w.name, w.region, w.width, w.height, w.note);
    if (!e || e->image ||
        std::any_of(jobs.begin(), jobs.end(), [e](const Job& j) { return j.entry == e; }))
      continue;
    Source* s = source(*w.name);
    // Pixels held at one drawn size serve only that size; another would decode them again
    // under a job that reads them: that copy is made where it is drawn instead.
    if (s && s->fitWidth != 0 && (s->fitWidth != w.width || s->fitHeight != w.height) &&
        std::any_of(jobs.begin(), jobs.end(),
                    [s](const Job& j) { return j.image == s->pixels.get(); }))
      continue;
    const Image* image = s ? pixelsFor(*w.name, *s, w.region, w.width, w.height) : nullptr;
    if (!image) continue;
    pixman_image_t* img =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, w.width, w.height, nullptr, w.width * 4);
    if (!img) continue;
    if (pixman_image_get_stride(img) != w.width * 4) {
      pixman_image_unref(img);
      continue;
    }
    jobs.push_back({e, image, w.region, w.width, w.height, img});
  }
  if (jobs.size() < 2) {
    for (Job& j : jobs) pixman_image_unref(j.out);
    return;  // one copy is made where it is drawn, as ever
  }
  // Each job writes its own picture from a picture only read: they run side by side.
  const size_t lanes = std::min<size_t>(4, jobs.size());
  std::vector<std::thread> helpers;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++)
      jobs[i].ok = scaleRegion(*jobs[i].image, jobs[i].region, jobs[i].width, jobs[i].height,
                               pixman_image_get_data(jobs[i].out), true);
  };
  for (size_t l = 1; l < lanes; ++l) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  for (Job& j : jobs) {
    if (!j.ok) {
      pixman_image_unref(j.out);
      continue;
    }
    j.entry->image = j.out;
    const uint32_t* px = pixman_image_get_data(j.out);
    const bool all =
        std::all_of(px, px + static_cast<size_t>(j.width) * static_cast<size_t>(j.height),
                    [](uint32_t argb) { return (argb >> 24) == 0xffu; });
    holdCopy(*j.entry, all, j.width, j.height);
  }
}

void TextureCache::dropTexture(std::unordered_map<std::string, Entry>& from,
                               const std::string& key) {
  auto it = from.find(key);
  if (it == from.end()) return;
  textureBytes_ -= it->second.bytes;
  release(it->second);
  from.erase(it);
  ++generation_;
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
    evictTurned(kTurnedBudget - std::min(kTurnedBudget, bytes));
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
  turned_.emplace(key, Entry{tex, nullptr, bytes, frame_, SDL_GetTicks64()});
  turnedBytes_ += bytes;
  return tex;
}

// Least recently drawn first; what this frame drew stays, as it may be drawn again in this
// frame's other rectangles.
void TextureCache::evictTurned(size_t budget) {
  if (turnedBytes_ <= budget) return;
  std::vector<std::pair<uint64_t, std::string>> order;
  order.reserve(turned_.size());
  for (const auto& [key, e] : turned_) order.emplace_back(e.lastUsed, key);
  std::sort(order.begin(), order.end());
  for (const auto& [used, key] : order) {
    if (turnedBytes_ <= budget || used >= frame_) break;
    auto it = turned_.find(key);
    turnedBytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    turned_.erase(it);
  }
}

void TextureCache::endFrame() {
  const uint64_t now = SDL_GetTicks64();
  auto idle = [&](uint64_t lastMs) { return now >= lastMs + keepMs_; };
  ++frame_;
  evictTurned(kTurnedBudget);
  if (decodedBytes_ > kDecodedBudget) {
    // A picture needed in one frame only (a page's background) goes at once; one needed again
    // and again (a sheet whose frames are cut one by one) stays while it is in use.
    std::vector<std::pair<uint64_t, Source*>> order;
    for (auto& [name, s] : sources_)
      if (s.pixels && ((s.decodes == 1 && s.framesNeeded == 1) || idle(s.lastNeededMs)))
        order.emplace_back(s.lastNeededMs, &s);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    bool freed = false;
    for (const auto& [used, s] : order) {
      if (decodedBytes_ <= kDecodedBudget) break;
      decodedBytes_ -= s->pixels->rgba.size();
      s->pixels.reset();
      freed = true;
    }
#if defined(__GLIBC__)
    // A new page's pictures are made: what building it and decoding its smaller pictures left
    // free in the heap goes back to the system (half a MiB on a board), once per page.
    if (freed) malloc_trim(0);
#endif
  }
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const size_t budget = 2 * pixelBytes(std::max(outW, 0), std::max(outH, 0)) + kTextureSlack;
  if (textureBytes_ > budget) {
    struct Old {
      uint64_t usedMs;
      bool full;
      std::string key;
    };
    std::vector<Old> order;
    for (const auto& [key, e] : scaled_)
      if (idle(e.lastUsedMs) && e.lastUsed + 1 < frame_)
        order.push_back({e.lastUsedMs, false, key});
    for (const auto& [key, e] : full_)
      if (idle(e.lastUsedMs) && e.lastUsed + 1 < frame_) order.push_back({e.lastUsedMs, true, key});
    std::sort(order.begin(), order.end(),
              [](const Old& a, const Old& b) { return a.usedMs < b.usedMs; });
    for (const Old& o : order) {
      if (textureBytes_ <= budget * 3 / 4) break;
      dropTexture(o.full ? full_ : scaled_, o.key);
    }
  }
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
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, tex, v, 4, kIndices, 6);
}
}  // namespace

bool SdlPainter::paintPicture(const std::string& name, ScreenSize screen, int outW, int outH) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Viewport vp = letterbox(screen, outW, outH);
  const SDL_Rect dst{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.w),
                     static_cast<int>(vp.h)};
  bool drawn = false;
  if (cache_.picture(name)) {
    // The way the game's own frames will draw it, so the two share one copy.
    beginDirect();
    paintBars(dst, outW, outH);
    bool opaque = false;
    if (direct_) {
      if (pixman_image* picture = cache_.scaledImage(name, UvRegion{}, dst.w, dst.h, &opaque)) {
        clip_ = dst;
        blitDirect(picture, dst, 255, opaque);
        drawn = true;
      }
    } else if (SDL_Texture* tex = cache_.scaled(name, UvRegion{}, dst.w, dst.h)) {
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      SDL_RenderCopy(renderer_, tex, nullptr, &dst);
      drawn = true;
    }
    endDirect();
  }
  cache_.endFrame();
  return drawn;
}

bool SdlPainter::drawTurned(const std::string& baseKey, SDL_Texture* upright, const PlacedQuad& q,
                            SDL_Color c, int w, int h) {
  const QuadExtent ext = q.extent();
  const float minX = ext.minX, maxX = ext.maxX, minY = ext.minY, maxY = ext.maxY;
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

void SdlPainter::fillBlack(const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  if (direct_) {
    // What SDL was asked to draw before goes first.
    SDL_RenderFlush(renderer_);
    const pixman_color_t black{0, 0, 0, 0xffff};
    const pixman_box32_t box{r.x, r.y, r.x + r.w, r.y + r.h};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, direct_, &black, 1, &box);
    return;
  }
  SDL_RenderSetClipRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

bool SdlPainter::covers(const DrawItem& item, const PixelRect& area) {
  const Drawable& d = *item.node->drawable();
  const PlacedQuad& q = item.quad;
  if (channel(item.color.a) != 255 || !q.axisAligned || q.flipX || q.flipY) return false;
  const PixelRect blit = blitRect(q);
  if (blit.x > area.x || blit.y > area.y || blit.x + blit.w < area.x + area.w ||
      blit.y + blit.h < area.y + area.h)
    return false;
  DrawCacheNote* note = &d.cacheNote();
  if (d.texture().empty() || !cache_.picture(d.texture(), note)) return true;  // a solid quad
  // The copy drawItem will draw, made now if it is not there yet.
  const UvRegion region = textureRegion(d);
  const bool white =
      channel(item.color.r) == 255 && channel(item.color.g) == 255 && channel(item.color.b) == 255;
  bool opaque = false;
  if (direct_ && white && cache_.scaledImage(d.texture(), region, blit.w, blit.h, &opaque, note))
    return opaque;
  return cache_.scaled(d.texture(), region, blit.w, blit.h, &opaque, note) && opaque;
}

size_t SdlPainter::paint(const World& world, const std::vector<DrawItem>& items, int outW, int outH,
                         const std::vector<PixelRect>* damage) {
  const Viewport vp = letterbox(world.screenSize(), outW, outH);
  const PixelRect screen{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.w),
                         static_cast<int>(vp.h)};
  // The topmost item that paints all of `area` opaquely: what is under it never shows, and
  // nothing needs clearing first.
  auto firstShown = [&](const PixelRect& area, bool& covered) {
    covered = false;
    if (plain_) return size_t{0};
    for (size_t i = items.size(); i-- > 0;)
      if (items[i].bounds.overlaps(area) && covers(items[i], area)) {
        covered = true;
        return i;
      }
    return size_t{0};
  };

  SDL_RenderSetClipRect(renderer_, nullptr);
  beginDirect();
  size_t drawn = 0;
  if (!damage) {
    // A whole frame may be a new page: the copies it lacks are made side by side first.
    if (direct_) {
      std::vector<TextureCache::ScaleWanted> wanted;
      for (const DrawItem& item : items) {
        const Drawable& d = *item.node->drawable();
        const PlacedQuad& q = item.quad;
        if (d.texture().empty() || !q.axisAligned || q.flipX || q.flipY ||
            channel(item.color.r) != 255 || channel(item.color.g) != 255 ||
            channel(item.color.b) != 255 || channel(item.color.a) == 0 ||
            !cache_.picture(d.texture(), &d.cacheNote()))
          continue;
        const PixelRect blit = blitRect(q);
        if (cache_.hasScaledImage(d.cacheNote(), blit.w, blit.h)) continue;
        wanted.push_back({&d.texture(), textureRegion(d), blit.w, blit.h, &d.cacheNote()});
      }
      if (wanted.size() >= 2) cache_.prescale(wanted);
    }
    bool covered = false;
    const size_t first = firstShown(screen, covered);
    if (!covered) {
      fillBlack({0, 0, outW, outH});
    } else {
      // Only the letterbox bars around the screen.
      fillBlack({0, 0, outW, screen.y});
      fillBlack({0, screen.y + screen.h, outW, outH - screen.y - screen.h});
      fillBlack({0, screen.y, screen.x, screen.h});
      fillBlack({screen.x + screen.w, screen.y, outW - screen.x - screen.w, screen.h});
    }
    const SDL_Rect clip{screen.x, screen.y, screen.w, screen.h};
    paintBars(clip, outW, outH);
    clip_ = clip;
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (size_t i = first; i < items.size(); ++i) drawItem(items[i]);
    drawn = items.size() - first;
  } else {
    std::vector<bool> touched(items.size(), false);
    for (const PixelRect& r : *damage) {
      const PixelRect area = r.intersected(screen);
      if (area.empty()) continue;
      const SDL_Rect clip{area.x, area.y, area.w, area.h};
      bool covered = false;
      const size_t first = firstShown(area, covered);
      // The same black a whole frame starts from, where nothing opaque covers it.
      if (!covered) fillBlack(clip);
      clip_ = clip;
      SDL_RenderSetClipRect(renderer_, &clip);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      for (size_t i = first; i < items.size(); ++i) {
        if (!items[i].bounds.overlaps(area)) continue;
        drawItem(items[i]);
        touched[i] = true;
      }
    }
    drawn = static_cast<size_t>(std::count(touched.begin(), touched.end(), true));
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  endDirect();
  cache_.endFrame();
  return drawn;
}

void SdlPainter::beginDirect() {
  // Only when SDL draws into the target itself, not into a texture of its own.
  if (direct_ || !target_ || SDL_MUSTLOCK(target_) || !target_->pixels ||
      SDL_GetRenderTarget(renderer_))
    return;
  const Uint32 f = target_->format->format;
  const pixman_format_code_t pf = f == SDL_PIXELFORMAT_ARGB8888 ? PIXMAN_a8r8g8b8
                                  : f == SDL_PIXELFORMAT_RGB888 ? PIXMAN_x8r8g8b8
                                                                : pixman_format_code_t{};
  if (pf != pixman_format_code_t{} && target_->pitch % 4 == 0)
    direct_ = pixman_image_create_bits(pf, target_->w, target_->h,
                                       static_cast<uint32_t*>(target_->pixels), target_->pitch);
}

void SdlPainter::endDirect() {
  if (!direct_) return;
  SDL_RenderFlush(renderer_);
  pixman_image_unref(direct_);
  direct_ = nullptr;
}

void SdlPainter::paintBars(const SDL_Rect& screen, int outW, int outH) {
  if (bars_.empty() || (screen.w >= outW && screen.h >= outH)) return;
  const TextureCache::Picture* pic = cache_.picture(bars_);
  if (!pic || pic->width <= 0 || pic->height <= 0) return;
  // Scaled uniformly to cover the output, centred: the bars show its sides.
  const double s =
      std::max(static_cast<double>(outW) / pic->width, static_cast<double>(outH) / pic->height);
  const int w = static_cast<int>(std::ceil(pic->width * s));
  const int h = static_cast<int>(std::ceil(pic->height * s));
  const SDL_Rect cover{(outW - w) / 2, (outH - h) / 2, w, h};
  // Only the bars: left and right of the screen, or above and below it.
  SDL_Rect bars[2];
  if (screen.w < outW) {
    bars[0] = {0, 0, screen.x, outH};
    bars[1] = {screen.x + screen.w, 0, outW - screen.x - screen.w, outH};
  } else {
    bars[0] = {0, 0, outW, screen.y};
    bars[1] = {0, screen.y + screen.h, outW, outH - screen.y - screen.h};
  }
  const SDL_Rect before = clip_;
  for (const SDL_Rect& bar : bars) {
    if (bar.w <= 0 || bar.h <= 0) continue;
    clip_ = bar;
    bool opaque = false;
    if (direct_) {
      if (pixman_image* picture = cache_.scaledImage(bars_, UvRegion{}, w, h, &opaque))
        blitDirect(picture, cover, 255, opaque);
    } else if (SDL_Texture* tex = cache_.scaled(bars_, UvRegion{}, w, h)) {
      SDL_RenderSetClipRect(renderer_, &bar);
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      SDL_RenderCopy(renderer_, tex, nullptr, &cover);
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
  }
  clip_ = before;
}

void SdlPainter::blitDirect(pixman_image* picture, const SDL_Rect& dst, uint8_t alpha,
                            bool opaque) {
  const SDL_Rect bounds{0, 0, target_->w, target_->h};
  SDL_Rect inClip, r;
  if (!SDL_IntersectRect(&dst, &clip_, &inClip) || !SDL_IntersectRect(&inClip, &bounds, &r)) return;
  // What SDL was asked to draw before goes first.
  SDL_RenderFlush(renderer_);
  pixman_image_t* mask = nullptr;
  if (alpha < 255) {
    const pixman_color_t strength{0, 0, 0, static_cast<uint16_t>(alpha * 257)};
    mask = pixman_image_create_solid_fill(&strength);
  }
  pixman_image_composite32(opaque && alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, picture, mask,
                           direct_, r.x - dst.x, r.y - dst.y, 0, 0, r.x, r.y, r.w, r.h);
  if (mask) pixman_image_unref(mask);
}

void SdlPainter::drawItem(const DrawItem& item) {
  const Drawable& d = *item.node->drawable();
  const SDL_Color c{channel(item.color.r), channel(item.color.g), channel(item.color.b),
                    channel(item.color.a)};
  if (c.a == 0) return;
  const PlacedQuad& q = item.quad;
  const PixelRect blit = blitRect(q);
  const int w = blit.w, h = blit.h;
  const SDL_Rect dst{blit.x, blit.y, w, h};
  const int flip = (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
  DrawCacheNote* note = &d.cacheNote();
  const TextureCache::Picture* img =
      d.texture().empty() ? nullptr : cache_.picture(d.texture(), note);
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
  bool opaque = false;
  if (direct_ && q.axisAligned && flip == 0 && c.r == 255 && c.g == 255 && c.b == 255)
    if (pixman_image* picture = cache_.scaledImage(d.texture(), region, w, h, &opaque, note)) {
      blitDirect(picture, dst, c.a, opaque);
      return;
    }
  if (SDL_Texture* tex = cache_.scaled(d.texture(), region, w, h, &opaque, note)) {
    static const float kUnit[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    if (q.axisAligned) {
      SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(tex, c.a);
      // An opaque picture at full strength (a page's background) is copied, not blended.
      SDL_SetTextureBlendMode(tex, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      if (flip == 0)
        SDL_RenderCopy(renderer_, tex, nullptr, &dst);
      else
        SDL_RenderCopyEx(renderer_, tex, nullptr, &dst, 0, nullptr,
                         static_cast<SDL_RendererFlip>(flip));
    } else if (!drawTurned(scaledKey(d.texture(), region), tex, q, c, w, h)) {
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      drawGeometry(renderer_, tex, q, c, kUnit);
    }
    return;
  }
  // Being rescaled every frame: let the renderer scale the full texture's region.
  SDL_Texture* tex = cache_.full(d.texture());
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
