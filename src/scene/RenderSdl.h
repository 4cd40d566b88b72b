#pragma once

// Engine-internal: the SDL side of drawing, shared by the window and the offscreen renderer.

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/Image.h"
#include "scene/RenderResample.h"
#include "scene/Renderer.h"

namespace scene {

// Pictures by resource name, decoded once, and SDL textures made from them for one SDL
// renderer: the full picture, and regions prescaled to the pixel size they are drawn at so a
// software renderer blits them without scaling.
class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null when the name is bad or the file is missing or unreadable (logged once per name).
  const Image* image(const std::string& name);
  SDL_Texture* full(const std::string& name, const Image& image);
  // The region at width x height; null when the size keeps changing (a scale tween), in which
  // case the caller scales the full texture instead of making a new copy every frame.
  SDL_Texture* scaled(const std::string& name, const Image& image, const UvRegion& region,
                      int width, int height);
  // A picture turned once and kept per angle step, so a sprite that keeps turning is blitted
  // rather than rasterised as two triangles every frame. `paint` draws it into the empty
  // (transparent) target it is given. Null when the budget for turned copies is used up by
  // copies drawn in this very frame.
  SDL_Texture* turned(const std::string& key, int width, int height,
                      const std::function<void()>& paint);
  // Drops prescaled and turned copies not used lately once they exceed their byte budgets.
  void endFrame();

  size_t scaledCount() const { return scaled_.size(); }
  size_t turnedCount() const { return turned_.size(); }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
    uint64_t lastUsed = 0;
  };
  SDL_Texture* upload(const Image& image);
  static void evict(std::unordered_map<std::string, Entry>& map, size_t& bytes, size_t budget,
                    uint64_t frame);

  SDL_Renderer* renderer_;
  std::map<std::string, std::unique_ptr<Image>, std::less<>> images_;  // null: missing
  std::map<std::string, SDL_Texture*, std::less<>> full_;
  std::unordered_map<std::string, Entry> scaled_;
  std::unordered_map<std::string, std::deque<uint64_t>> misses_;
  std::unordered_map<std::string, Entry> turned_;
  size_t scaledBytes_ = 0;
  size_t turnedBytes_ = 0;
  uint64_t frame_ = 1;
};

// Draws a draw list with an SDL renderer: clears the output, letterboxes the game's screen into
// it and draws each drawable as a quad. With damage, clears and draws only inside those
// rectangles, leaving the rest of the output as it was. Does not present.
class SdlPainter {
 public:
  explicit SdlPainter(SDL_Renderer* renderer) : renderer_(renderer), cache_(renderer) {}
  size_t paint(const World& world, const std::vector<DrawItem>& items, int outputWidth,
               int outputHeight, const std::vector<PixelRect>* damage = nullptr);
  TextureCache& cache() { return cache_; }

 private:
  void drawItem(const DrawItem& item);
  // A turned quad through the cache of turned copies; false when it must be drawn directly.
  bool drawTurned(const std::string& baseKey, SDL_Texture* upright, const PlacedQuad& q,
                  SDL_Color c, int w, int h);

  SDL_Renderer* renderer_;
  TextureCache cache_;
};

}  // namespace scene
