// The painter's launch screen and what the texture cache keeps: decoded pixels let go once
// their textures exist, textures of pages left behind let go beyond their budget.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/render/Image.h"
#include "scene/render/RenderResample.h"
#include "scene/render/RenderSdl.h"
#include "scene/render/Renderer.h"
#include "scene/storage/Files.h"
#include "support/LogCapture.h"

namespace {

constexpr const char* kBackground = "art/pages/menu_background.png";

class SoftwareOutput : public ::testing::Test {
 protected:
  void SetUp() override { make(480, 800); }
  void TearDown() override { release(); }
  void make(int w, int h) {
    release();
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    painter = std::make_unique<scene::SdlPainter>(renderer);
  }
  void release() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    renderer = nullptr;
    surface = nullptr;
  }
  uint32_t at(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) +
                      static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
    return reinterpret_cast<const uint32_t*>(row)[x] | 0xff000000u;
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<scene::SdlPainter> painter;
};

int channelGap(uint32_t a, uint32_t b) {
  int gap = 0;
  for (int shift = 0; shift < 24; shift += 8)
    gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                 static_cast<int>((b >> shift) & 0xff)));
  return gap;
}

// What the renderer would hand the painter for a node of a 480 x 800 world on a 480 x 800 output.
scene::DrawItem itemOf(const scene::World& world, const scene::Node& node) {
  scene::DrawItem item;
  item.node = &node;
  item.quad = scene::placeQuad(node, scene::cameraView(world),
                               scene::letterbox(world.screenSize(), 480, 800));
  item.bounds = scene::quadBounds({0, 0, 480, 800}, item.quad);
  item.texture = node.drawable()->texture();
  item.color = node.drawable()->drawnColor();
  return item;
}

// A node showing a picture over the whole of a 480 x 800 world.
scene::Node* pageNode(scene::World& world, const std::string& picture) {
  world.setScreenSize({480, 800});
  scene::Node* node = world.createNode("Back");
  scene::Drawable& d = node->addDrawable();
  d.setTexture(picture);
  d.setSize({4.8f, 8});
  return node;
}

TEST_F(SoftwareOutput, LaunchPictureFillsTheLetterboxedScreen) {
  make(600, 800);
  ASSERT_TRUE(painter->paintPicture(kBackground, {480, 800}, 600, 800));
  // The 480 x 800 screen sits in the middle of 600 x 800 with 60-pixel bars.
  EXPECT_EQ(at(10, 400), 0xff000000u);
  EXPECT_EQ(at(590, 400), 0xff000000u);
  const auto path = scene::resourcePath(kBackground);
  ASSERT_TRUE(path);
  const auto src = scene::loadPngFile(*path);
  ASSERT_TRUE(src);
  std::vector<uint32_t> want(480u * 800u);
  ASSERT_TRUE(scene::scaleRegion(*src, {}, 480, 800, want.data()));
  for (const auto& [x, y] : {std::pair{0, 0}, {240, 400}, {479, 799}, {100, 700}})
    EXPECT_LE(
        channelGap(at(60 + x, y), want[static_cast<size_t>(y) * 480u + static_cast<size_t>(x)]), 1)
        << x << "," << y;
}

TEST_F(SoftwareOutput, MissingLaunchPictureLeavesTheOutputCleared) {
  LogCapture log;
  EXPECT_FALSE(painter->paintPicture("art/no_such_picture.png", {480, 800}, 480, 800));
  EXPECT_EQ(at(240, 400), 0xff000000u);
  EXPECT_EQ(log.count("texture missing"), 1u);
}

TEST_F(SoftwareOutput, DecodedPixelsGoOnceTheirTextureIsMade) {
  ASSERT_TRUE(painter->paintPicture(kBackground, {480, 800}, 480, 800));
  scene::TextureCache& cache = painter->cache();
  // 960 x 1600 decoded is far over what the cache keeps; the screen-sized texture stays.
  EXPECT_EQ(cache.decodedBytes(), 0u);
  EXPECT_EQ(cache.textureBytes(), 480u * 800u * 4u);
  EXPECT_EQ(cache.scaledCount(), 1u);
  ASSERT_TRUE(painter->paintPicture(kBackground, {480, 800}, 480, 800));
  EXPECT_EQ(cache.scaledCount(), 1u);
  EXPECT_EQ(cache.decodedBytes(), 0u);
  // A new size decodes it again.
  make(240, 400);
  ASSERT_TRUE(painter->paintPicture(kBackground, {480, 800}, 240, 400));
  EXPECT_EQ(painter->cache().textureBytes(), 240u * 400u * 4u);
}

// Drawn straight onto the output, the launch screen and the page under it that shows the same
// picture share one copy, and the picture is decoded once.
TEST_F(SoftwareOutput, TheLaunchScreenAndItsPageShareOneCopy) {
  painter->setTarget(surface);
  ASSERT_TRUE(painter->paintPicture(kBackground, {480, 800}, 480, 800));
  scene::World world;
  const scene::Node* node = pageNode(world, kBackground);
  painter->paint(world, {itemOf(world, *node)}, 480, 800, nullptr);
  scene::TextureCache& cache = painter->cache();
  EXPECT_EQ(cache.scaledCount(), 1u);
  EXPECT_EQ(cache.textureBytes(), 480u * 800u * 4u);
  EXPECT_EQ(cache.decodedBytes(), 0u);
}

TEST_F(SoftwareOutput, TexturesOfPagesLeftBehindGoBeyondTheBudget) {
  const std::string pages[] = {"art/pages/menu_background.png", "art/levels/background.png",
                               "art/board/background.png", "art/pages/help_background.png",
                               "art/pages/high_background.png"};
  painter->cache().setKeepTime(0);
  for (const std::string& page : pages)
    ASSERT_TRUE(painter->paintPicture(page, {480, 800}, 480, 800));
  scene::TextureCache& cache = painter->cache();
  const size_t screen = 480u * 800u * 4u;
  // Two screenfuls and a little slack: not all five pages.
  EXPECT_LT(cache.scaledCount(), 5u);
  EXPECT_LE(cache.textureBytes(), 2 * screen + 2u * 1024u * 1024u);
  // The page on screen kept its texture.
  const size_t count = cache.scaledCount();
  ASSERT_TRUE(painter->paintPicture(pages[4], {480, 800}, 480, 800));
  EXPECT_EQ(cache.scaledCount(), count);
}

// An opaque picture at full strength is copied rather than blended; faded, the very same texture
// must blend again, whatever the draw before it left set.
TEST_F(SoftwareOutput, AnOpaquePictureIsCopiedWholeAndStillFades) {
  const std::string page = "art/board/background.png";
  bool opaque = false;
  ASSERT_NE(painter->cache().scaled(page, scene::UvRegion{}, 480, 800, &opaque), nullptr);
  ASSERT_TRUE(opaque) << page << " has see-through pixels; pick an opaque page";
  bool gemOpaque = true;
  ASSERT_NE(painter->cache().scaled("art/gems/gem_1.png", scene::UvRegion{}, 58, 58, &gemOpaque),
            nullptr);
  EXPECT_FALSE(gemOpaque);

  scene::World world;
  scene::Node* node = pageNode(world, page);
  scene::Drawable& d = *node->drawable();
  auto paintAt = [&](float alpha) {
    d.setColor({1, 1, 1, alpha});
    painter->paint(world, {itemOf(world, *node)}, 480, 800, nullptr);
    SDL_RenderFlush(renderer);
  };
  const int xs[] = {40, 240, 400}, ys[] = {100, 400, 700};
  paintAt(1);
  std::vector<uint32_t> whole;
  for (int y : ys)
    for (int x : xs) whole.push_back(at(x, y));
  paintAt(0.5f);
  size_t i = 0;
  for (int y : ys)
    for (int x : xs) {
      const uint32_t full = whole[i++], half = at(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        const int f = static_cast<int>((full >> shift) & 0xff),
                  h = static_cast<int>((half >> shift) & 0xff);
        EXPECT_NEAR(h, f / 2, 3) << "at " << x << "," << y << " the fade was not blended";
      }
    }
}

// Prescaled pictures blitted by pixman straight onto the output must look as SDL's own blits do,
// and keep their order among what SDL still draws (a solid quad, a tinted sprite).
TEST_F(SoftwareOutput, PicturesBlittedStraightOntoTheOutputMatchSdlsOwn) {
  SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormat(0, 480, 800, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(direct, nullptr);
  SDL_Renderer* directRenderer = SDL_CreateSoftwareRenderer(direct);
  ASSERT_NE(directRenderer, nullptr);
  auto directPainter = std::make_unique<scene::SdlPainter>(directRenderer);
  directPainter->setTarget(direct);

  scene::World world;
  world.setScreenSize({480, 800});
  std::vector<scene::DrawItem> items;
  auto add = [&](const char* texture, scene::Vec3 at, float side, scene::Color color) {
    scene::Node* node = world.createNode(texture ? texture : "quad");
    scene::Drawable& d = node->addDrawable();
    if (texture) d.setTexture(texture);
    d.setSize({side, side});
    d.setColor(color);
    node->setLocalPosition(at);
    items.push_back(itemOf(world, *node));
  };
  add("art/board/background.png", {0, 0, 0}, 8, {1, 1, 1, 1});
  add("art/gems/gem_1.png", {-1, 1, 0}, 1.2f, {1, 1, 1, 1});
  add("art/gems/gem_2.png", {-0.6f, 1.2f, 0}, 1.2f, {1, 1, 1, 0.5f});
  add(nullptr, {0.2f, 0.2f, 0}, 1.5f, {0.2f, 0.8f, 0.4f, 0.6f});
  add("art/gems/gem_3.png", {0.5f, 0.4f, 0}, 1.2f, {1, 1, 1, 1});
  add("art/gems/gem_4.png", {1.2f, -1, 0}, 1.2f, {1, 0.5f, 0.5f, 0.8f});

  auto compare = [&](const char* what) {
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 480; ++x) {
        const auto* row = static_cast<const uint8_t*>(direct->pixels) +
                          static_cast<size_t>(y) * static_cast<size_t>(direct->pitch);
        const int gap = channelGap(at(x, y), reinterpret_cast<const uint32_t*>(row)[x]);
        if (gap > worst) {
          worst = gap;
          wx = x;
          wy = y;
        }
      }
    // SDL's blitters divide by 256 where pixman divides by 255: a few levels in faded blends.
    EXPECT_LE(worst, 6) << what << ": worst at " << wx << "," << wy;
  };
  painter->paint(world, items, 480, 800, nullptr);
  directPainter->paint(world, items, 480, 800, nullptr);
  SDL_RenderFlush(renderer);
  SDL_RenderFlush(directRenderer);
  compare("whole frame");

  // Repainting a rectangle over the overlaps redraws them in the same order.
  const std::vector<scene::PixelRect> damage{{150, 250, 200, 220}};
  painter->paint(world, items, 480, 800, &damage);
  directPainter->paint(world, items, 480, 800, &damage);
  SDL_RenderFlush(renderer);
  SDL_RenderFlush(directRenderer);
  compare("damage repaint");

  directPainter.reset();
  SDL_DestroyRenderer(directRenderer);
  SDL_FreeSurface(direct);
}

}  // namespace

// A large picture drawn whole at a size it shrinks to evenly is decoded straight at that size,
// never at its own, and looks as the picture scaled from its own size does; drawn otherwise
// (another shape, a part of it, the whole texture), it is decoded at its own size.
TEST_F(SoftwareOutput, ALargePictureIsDecodedAtTheSizeItIsDrawnAt) {
  const std::string page = "art/board/background.png";  // 960 x 1760
  const auto path = scene::resourcePath(page);
  ASSERT_TRUE(path);
  const auto src = scene::loadPngFile(*path);
  ASSERT_TRUE(src);
  ASSERT_EQ(src->width, 960);
  ASSERT_EQ(src->height, 1760);
  const size_t own = 960u * 1760u * 4u;
  struct Case {
    scene::UvRegion region;
    int width, height;
    size_t decoded;
  };
  const Case cases[] = {
      {{}, 480, 880, 480u * 880u * 4u},
      {{}, 240, 440, 240u * 440u * 4u},
      {{}, 480, 800, own},                  // another shape
      {{0, 0.5f, 0.5f, 1}, 240, 440, own},  // a part of it
      {{}, 960, 1760, own},                 // its own size
  };
  for (const Case& c : cases) {
    make(480, 800);
    scene::TextureCache& cache = painter->cache();
    const scene::TextureCache::Picture* pic = cache.picture(page);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 960);
    EXPECT_EQ(pic->height, 1760);
    bool opaque = false;
    SDL_Texture* copy = cache.scaled(page, c.region, c.width, c.height, &opaque);
    ASSERT_NE(copy, nullptr) << c.width << " x " << c.height;
    EXPECT_TRUE(opaque);
    EXPECT_EQ(cache.decodedBytes(), c.decoded) << c.width << " x " << c.height;
    // What of the copy fits on the output, copied there as it is.
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
    const SDL_Rect at1{0, 0, c.width, c.height};
    ASSERT_EQ(SDL_RenderCopy(renderer, copy, nullptr, &at1), 0);
    SDL_RenderFlush(renderer);
    std::vector<uint32_t> want(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    ASSERT_TRUE(scene::scaleRegion(*src, c.region, c.width, c.height, want.data()));
    int worst = 0;
    for (int y = 0; y < std::min(c.height, 800); ++y)
      for (int x = 0; x < std::min(c.width, 480); ++x)
        worst = std::max(
            worst, channelGap(at(x, y), want[static_cast<size_t>(y) * static_cast<size_t>(c.width) +
                                             static_cast<size_t>(x)]));
    EXPECT_LE(worst, 1) << c.width << " x " << c.height;
    // The whole texture, for a picture being scaled every frame, is the picture at its own size.
    ASSERT_NE(cache.full(page), nullptr);
    EXPECT_EQ(cache.decodedBytes(), own);
  }
}
