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

#include "scene/core/Drawable.h"
#include "scene/render/Image.h"
#include "scene/render/RenderResample.h"
#include "scene/render/Renderer.h"

union pixman_image;

namespace scene {

// Pictures by resource name and the SDL textures made from them for one SDL renderer: the
// full picture, and regions prescaled to the pixel size they are drawn at so a software
// renderer blits them without scaling. A picture is decoded when a texture is first made from
// it, and its pixels are let go again once they are not needed (textures keep what is drawn).
class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // What is known of a picture: its size, once decoded.
  struct Picture {
    int width = 0;
    int height = 0;
  };
  // Null when the name is bad or the file is missing or unreadable (logged once per name).
  const Picture* picture(const std::string& name, DrawCacheNote* note = nullptr);
  SDL_Texture* full(const std::string& name);
  // The region at width x height; null when the size keeps changing (a scale tween), in which
  // case the caller scales the full texture instead of making a new copy every frame.
  // `opaque`, when given, tells whether every pixel of the copy is opaque.
  // With a note (a drawable's), the copy it names is used without a search when it is still
  // the one asked for, and the note names the copy found otherwise.
  SDL_Texture* scaled(const std::string& name, const UvRegion& region, int width, int height,
                      bool* opaque = nullptr, DrawCacheNote* note = nullptr);
  // The same copy as a premultiplied pixman picture, for blits done without SDL; made only when
  // asked for, so a region drawn one way holds one copy.
  pixman_image* scaledImage(const std::string& name, const UvRegion& region, int width, int height,
                            bool* opaque = nullptr, DrawCacheNote* note = nullptr);
  // Copies asked for all at once (a new page's pictures at the sizes it draws them), made side
  // by side on a few threads; those there already, or not to be had, are left out.
  struct ScaleWanted {
    const std::string* name;
    UvRegion region;
    int width, height;
    DrawCacheNote* note;
  };
  void prescale(const std::vector<ScaleWanted>& wanted);
  // Whether the note names a pixman copy of this cache at that size that is still there.
  bool hasScaledImage(const DrawCacheNote& note, int width, int height) const {
    return note.owner == id_ && note.generation == generation_ && note.entry &&
           note.width == width && note.height == height &&
           static_cast<const Entry*>(note.entry)->image;
  }
  // A picture turned once and kept per angle step, so a sprite that keeps turning is blitted
  // rather than rasterised as two triangles every frame. `paint` draws it into the empty
  // (transparent) target it is given. Null when the budget for turned copies is used up by
  // copies drawn in this very frame.
  SDL_Texture* turned(const std::string& key, int width, int height,
                      const std::function<void()>& paint);
  // Lets go of decoded pixels, textures and turned copies not used lately once they exceed
  // their budgets.
  void endFrame();

  // How long a texture or picture not drawn stays even over budget (tests shorten it).
  void setKeepTime(uint64_t ms) { keepMs_ = ms; }

  size_t scaledCount() const { return scaled_.size(); }
  size_t decodedBytes() const { return decodedBytes_; }
  size_t textureBytes() const { return textureBytes_; }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    pixman_image* image = nullptr;  // scaled copies only
    size_t bytes = 0;
    uint64_t lastUsed = 0;  // frame
    uint64_t lastUsedMs = 0;
    bool opaque = false;  // no pixel lets anything through
  };
  struct Source {
    Picture info;
    bool missing = false;
    std::unique_ptr<Image> pixels;  // null until needed, and again once let go
    // A large picture is known by its file's header until it is first needed, and may then be
    // decoded straight at the one size it is drawn at (these, 0 when at its own size).
    bool lazy = false;
    int fitWidth = 0, fitHeight = 0;
    int decodes = 0;
    uint64_t lastNeeded = 0;  // frame
    uint64_t lastNeededMs = 0;
    int framesNeeded = 0;  // since the last decode
  };
  Source* source(const std::string& name);
  const Image* pixels(const std::string& name, Source& s);
  // The pixels to make a width x height copy of the region from: for the whole of a large
  // picture, decoded straight at that size when it can be, so it is never held at its own.
  const Image* pixelsFor(const std::string& name, Source& s, const UvRegion& region, int width,
                         int height);
  // Counts newly decoded pixels as the source's.
  const Image* keep(Source& s, std::unique_ptr<Image> img);
  SDL_Texture* upload(const uint32_t* argb, int width, int height);
  // The entry of a region at a size, made empty when there is none; null when the size is one
  // of many new ones in a row (being scaled every frame) or out of bounds.
  Entry* scaledEntry(const std::string& name, const UvRegion& region, int width, int height,
                     DrawCacheNote* note);
  // The region scaled to width x height as ARGB, not premultiplied.
  bool scalePixels(const std::string& name, const UvRegion& region, int width, int height,
                   std::vector<uint32_t>& argb);
  void release(Entry& e);
  // Counts a new copy made for an entry from these pixels.
  void holdCopy(Entry& e, bool opaque, int width, int height);
  void dropTexture(std::unordered_map<std::string, Entry>& from, const std::string& key);
  void evictTurned(size_t budget);

  SDL_Renderer* renderer_;
  // Tells this cache's notes from another's; the generation moves when a copy is let go, so
  // no note names a copy that is gone.
  const unsigned long long id_;
  unsigned long long generation_ = 1;
  std::unordered_map<std::string, Source> sources_;
  std::unordered_map<std::string, Entry> full_;
  std::unordered_map<std::string, Entry> scaled_;
  std::unordered_map<std::string, std::deque<uint64_t>> misses_;
  size_t decodedBytes_ = 0;
  size_t textureBytes_ = 0;
  std::unordered_map<std::string, Entry> turned_;
  size_t turnedBytes_ = 0;
  uint64_t frame_ = 1;
  uint64_t keepMs_ = 2000;
};

// Draws a draw list with an SDL renderer: clears the output, letterboxes the game's screen into
// it and draws each drawable as a quad. With damage, clears and draws only inside those
// rectangles, leaving the rest of the output as it was. Does not present.
class SdlPainter {
 public:
  explicit SdlPainter(SDL_Renderer* renderer) : renderer_(renderer), cache_(renderer) {}
  // The surface the renderer draws into (a software renderer's). Straight copies and blends of
  // prescaled pictures are then done on it with pixman, several times faster than SDL's
  // blitters; the rest still goes through SDL, in order. Null: everything through SDL.
  void setTarget(SDL_Surface* target) { target_ = target; }
  size_t paint(const World& world, const std::vector<DrawItem>& items, int outputWidth,
               int outputHeight, const std::vector<PixelRect>* damage = nullptr);
  // One picture over the whole letterboxed screen (the launch screen); false when it cannot be
  // drawn, leaving the output cleared.
  bool paintPicture(const std::string& name, ScreenSize screen, int outputWidth, int outputHeight);
  // A picture for the letterbox bars, scaled to cover the whole output and shown only outside
  // the game's screen; empty: black bars.
  void setBars(std::string name) { bars_ = std::move(name); }
  TextureCache& cache() { return cache_; }
  // Plain: every item drawn over black, none left out under an opaque one (for comparison).
  void setPlain(bool on) { plain_ = on; }

 private:
  void drawItem(const DrawItem& item);
  // Whether the item paints every pixel of `area` opaquely (an opaque picture or colour at full
  // strength, upright and unmirrored).
  bool covers(const DrawItem& item, const PixelRect& area);
  // Black into the rectangle, unclipped (pixman on the target when it can).
  void fillBlack(const SDL_Rect& r);
  // A turned quad through the cache of turned copies; false when it must be drawn directly.
  bool drawTurned(const std::string& baseKey, SDL_Texture* upright, const PlacedQuad& q,
                  SDL_Color c, int w, int h);

  // The target as a pixman picture for this paint, when it can be drawn on directly.
  void beginDirect();
  void endDirect();
  // A straight copy or blend of a prescaled picture onto the target, inside the clip.
  void blitDirect(pixman_image* picture, const SDL_Rect& dst, uint8_t alpha, bool opaque);
  // The bars around the viewport from bars_, over the cleared output; inside a direct paint.
  void paintBars(const SDL_Rect& screen, int outW, int outH);

  SDL_Renderer* renderer_;
  TextureCache cache_;
  SDL_Surface* target_ = nullptr;
  pixman_image* direct_ = nullptr;  // the target, while a paint runs
  SDL_Rect clip_{0, 0, 0, 0};
  bool plain_ = false;
  std::string bars_;
};

}  // namespace scene
