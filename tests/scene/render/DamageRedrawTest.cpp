// Repainting only the damaged rectangles must give the very pixels a whole repaint gives: two
// offscreen renderers follow the same scene, one repainting damage, one always whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/render/RenderTestScene.h"

namespace {

// A picture with an alpha edge and a colour gradient, so that any sampling or blending
// difference shows in the pixels.
std::vector<uint8_t> gradient(int w, int h, uint8_t tint) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p =
          &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
      p[2] = tint;
      const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      p[3] = edge ? 90 : 255;
    }
  return px;
}

struct Pair {
  scene::OffscreenRenderer damaged{{160, 160}};
  scene::OffscreenRenderer whole{{160, 160}};
  Pair() { whole.setPartialRedraw(false); }

  // Draws the frame both ways and counts the pixels that differ.
  int drawAndCompare(const scene::World& world) {
    damaged.drawIfChanged(world);
    whole.draw(world);
    int diff = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) {
        const auto a = damaged.pixel(x, y), b = whole.pixel(x, y);
        if (a.r != b.r || a.g != b.g || a.b != b.b) ++diff;
      }
    return diff;
  }
};

struct DamageScene : RenderScene {
  TempResources res;
  DamageScene() {
    world.setScreenSize({160, 160});
    res.png("back.png", 32, 32, gradient(32, 32, 40));
    res.png("gem.png", 24, 24, gradient(24, 24, 200));
    res.png("sheet.png", 32, 32, gradient(32, 32, 120));
  }
};

TEST(DamageRedraw, MovingFadingTurningSpritesLeaveNoStalePixels) {
  DamageScene s;
  // A still background over the whole screen, as every page has.
  s.quad("Back", {0, 0, 5}, {2, 2}, {1, 1, 1, 1}, "back.png");
  scene::Node* mover = s.quad("Mover", {-0.6f, -0.6f, 0}, {0.3f, 0.3f}, {1, 1, 1, 1}, "gem.png");
  scene::Node* fader = s.quad("Fader", {0.5f, 0.5f, 0}, {0.4f, 0.4f}, {1, 1, 1, 1}, "gem.png");
  scene::Node* turner = s.quad("Turner", {0.4f, -0.4f, 0}, {0.4f, 0.4f}, {1, 1, 1, 1}, "gem.png");
  scene::Node* pulser = s.quad("Pulser", {-0.5f, 0.5f, 0}, {0.3f, 0.3f}, {1, 1, 1, 1}, "gem.png");
  scene::Node* sheet = s.quad("Sheet", {0, 0, 0}, {0.3f, 0.3f}, {1, 1, 1, 1}, "sheet.png");
  sheet->drawable()->setTextureScale({0.5f, 0.5f});
  scene::Node* blinker = s.quad("Blinker", {0.1f, 0.6f, 0}, {0.2f, 0.2f}, {1, 0.5f, 0.2f, 1});
  scene::Node* mirrored =
      s.quad("Mirror", {-0.2f, -0.2f, 0}, {0.3f, 0.3f}, {1, 1, 1, 1}, "gem.png");
  mirrored->setLocalScale({-1, 1, 1});
  scene::Node* spawned = nullptr;
  // Moved only through the nodes above them: a carrier with no picture, a child and its child.
  scene::Node* carrier = s.world.createNode("Carrier");
  scene::Node* carried = s.quad("Carried", {0, 0, 0}, {0.25f, 0.25f}, {1, 1, 1, 1}, "gem.png");
  carried->setParent(carrier, false);
  scene::Node* rider = s.quad("Rider", {0.2f, 0.2f, 0}, {0.15f, 0.15f}, {1, 1, 1, 1}, "gem.png");
  rider->setParent(carried, false);

  Pair pair;
  int partial = 0;
  for (int frame = 0; frame < 48; ++frame) {
    const float t = static_cast<float>(frame);
    // Sub-pixel moves as well as whole ones, over other sprites.
    mover->setLocalPosition({-0.6f + t * 0.027f, -0.6f + t * 0.011f, 0});
    fader->drawable()->setMaterialColor({1, 1, 1, 0.5f + 0.5f * std::cos(t * 0.4f)});
    turner->setLocalRotation(t * 7.5f);
    const float k = 1 + 0.2f * std::sin(t * 0.7f);
    pulser->setLocalScale({k, k, 1});
    sheet->drawable()->setTextureOffset({frame % 2 ? 0.5f : 0.0f, frame % 4 < 2 ? 0.5f : 0.0f});
    blinker->setActive(frame % 6 < 3);
    if (frame == 10)
      spawned = s.quad("Spawned", {0.7f, 0, 0}, {0.3f, 0.3f}, {1, 1, 1, 1}, "gem.png");
    if (frame == 20 && spawned) spawned->destroy();
    // The mirrored one goes behind the background and comes back: only the order changes.
    if (frame == 30) mirrored->setLocalPosition({-0.2f, -0.2f, 6});
    if (frame == 34) mirrored->setLocalPosition({-0.2f, -0.2f, 0});
    if (frame % 3 == 0) carrier->setLocalPosition({0.3f - t * 0.012f, -0.1f + t * 0.008f, 0});
    if (frame % 3 == 1) carrier->setLocalRotation(t * 2);
    if (frame % 3 == 2) carrier->setLocalScale({1 + t * 0.01f, 1, 1});
    // Handed to another parent where it stands: it keeps its place, drawn from the new one.
    if (frame == 24) rider->setParent(mover, true);
    s.world.runFrame(t / 60);
    ASSERT_EQ(pair.drawAndCompare(s.world), 0) << "frame " << frame;
    if (pair.damaged.lastWasPartial()) ++partial;
  }
  // The damage path was taken, not a whole repaint every time.
  EXPECT_GE(partial, 30);
  EXPECT_EQ(pair.damaged.framesDrawn(), pair.whole.framesDrawn());
}

// What showed nothing in a frame (transparent, outside the view, too small) is remembered as
// such only while nothing about it changes: each way of bringing it into view must show it.
TEST(DamageRedraw, SpritesThatShowedNothingShowOnceTheyChange) {
  DamageScene s;
  s.quad("Back", {0, 0, 5}, {2, 2}, {1, 1, 1, 1}, "back.png");
  scene::Node* faded = s.quad("Faded", {-0.5f, 0.5f, 0}, {0.3f, 0.3f}, {1, 1, 1, 1}, "gem.png");
  faded->drawable()->setMaterialColor({1, 1, 1, 0});
  // Outside the view through the node above it.
  scene::Node* carrier = s.world.createNode("Carrier");
  carrier->setLocalPosition({5, 0, 0});
  scene::Node* carried = s.quad("Carried", {0, 0, 0}, {0.3f, 0.3f}, {1, 1, 1, 1}, "gem.png");
  carried->setParent(carrier, false);
  scene::Node* tiny = s.quad("Tiny", {0.5f, -0.5f, 0}, {0.3f, 0.3f}, {1, 0.5f, 0.2f, 1});
  tiny->setLocalScale({0.001f, 0.001f, 1});
  // Outside the view until the camera goes to it.
  s.quad("Away", {1.5f, 0.5f, 0}, {0.4f, 0.4f}, {1, 1, 1, 1}, "gem.png");
  scene::Node* ghost = s.quad("Ghost", {0, -0.5f, 0}, {0.3f, 0.3f}, {1, 1, 1, 0}, "gem.png");
  scene::Node* spawned = nullptr;

  Pair pair;
  const int still = 3;  // frames with nothing changed between the steps
  std::vector<std::function<void()>> steps = {
      [] {},  // the first frames: only the background shows
      [&] {
        faded->drawable()->setMaterialColor({1, 1, 1, 1});
      },
      [&] {
        carrier->setLocalPosition({0.3f, 0.2f, 0});
      },
      [&] {
        tiny->setLocalScale({1, 1, 1});
      },
      [&] {
        s.camera->setLocalPosition({0.8f, 0, -10});
      },
      [&] {
        s.camera->setLocalPosition({0, 0, -10});
      },
      [&] { ghost->destroy(); },
      [&] {
        spawned = s.quad("Spawned", {0, -0.5f, 0}, {0.3f, 0.3f}, {1, 1, 1, 1}, "gem.png");
      },
      [&] {
        faded->drawable()->setMaterialColor({1, 1, 1, 0});
      },
      [&] { faded->drawable()->setOrderInLayer(1); },
      [&] {
        faded->drawable()->setMaterialColor({1, 1, 1, 1});
      },
      [&] {
        carrier->setLocalPosition({-5, 0, 0});
      },
      [&] { carried->setParent(nullptr, true); },
      [&] {
        carried->setLocalPosition({-0.2f, 0.1f, 0});
      },
  };
  std::vector<int> shown;
  int frame = 0;
  for (auto& step : steps) {
    step();
    uint64_t painted = 0;
    for (int k = 0; k <= still; ++k) {
      s.world.runFrame(static_cast<double>(frame++) / 60);
      // The reference works every frame out afresh, keeping nothing from the last.
      pair.whole.invalidate();
      ASSERT_EQ(pair.drawAndCompare(s.world), 0) << "frame " << frame;
      if (k == 0) {
        shown.push_back(static_cast<int>(pair.whole.lastQuadCount()));
        painted = pair.damaged.paintedFrames();
      }
    }
    // The still frames after a change paint nothing.
    EXPECT_EQ(pair.damaged.paintedFrames(), painted) << "frame " << frame;
  }
  ASSERT_NE(spawned, nullptr);
  // Back and what each step brought in or took out.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 4, 4, 4, 5, 4, 4, 5, 4, 4, 5}));
}

TEST(DamageRedraw, OnlyTheDamageIsRepainted) {
  DamageScene s;
  s.quad("Back", {0, 0, 5}, {2, 2}, {1, 1, 1, 1}, "back.png");
  scene::Node* gem = s.quad("Gem", {-0.5f, -0.5f, 0}, {0.2f, 0.2f}, {1, 1, 1, 1}, "gem.png");
  Pair pair;
  s.world.runFrame(0);
  ASSERT_EQ(pair.drawAndCompare(s.world), 0);
  EXPECT_FALSE(pair.damaged.lastWasPartial());

  // A 16-pixel gem moved by 8 pixels: one rectangle around both places, not the screen.
  gem->setLocalPosition({-0.4f, -0.5f, 0});
  s.world.runFrame(1.0 / 60);
  ASSERT_EQ(pair.drawAndCompare(s.world), 0);
  ASSERT_TRUE(pair.damaged.lastWasPartial());
  ASSERT_EQ(pair.damaged.lastDamage().size(), 1u);
  const scene::PixelRect r = pair.damaged.lastDamage()[0];
  EXPECT_LE(r.area(), 30 * 22);
  EXPECT_GE(r.area(), 24 * 16);

  // Moved and grown by a fraction of a pixel: blitted on the very same pixels, so nothing is
  // painted (a hint's slow pulse would otherwise repaint at every frame).
  const uint64_t painted = pair.damaged.paintedFrames();
  gem->setLocalPosition({-0.399f, -0.5f, 0});
  gem->setLocalScale({1.002f, 1.002f, 1});
  s.world.runFrame(1.5 / 60);
  ASSERT_EQ(pair.drawAndCompare(s.world), 0);
  EXPECT_TRUE(pair.damaged.lastDamage().empty());
  EXPECT_EQ(pair.damaged.paintedFrames(), painted);

  // A change that leaves every pixel as it was (a revision bump) paints nothing.
  s.world.touch();
  s.world.runFrame(2.0 / 60);
  EXPECT_TRUE(pair.damaged.drawIfChanged(s.world));
  EXPECT_TRUE(pair.damaged.lastWasPartial());
  EXPECT_TRUE(pair.damaged.lastDamage().empty());
  EXPECT_EQ(pair.damaged.lastQuadCount(), 0u);

  // Most of the screen changing is painted whole.
  s.world.find("Back")->setLocalPosition({0.05f, 0, 5});
  s.world.runFrame(3.0 / 60);
  ASSERT_EQ(pair.drawAndCompare(s.world), 0);
  EXPECT_FALSE(pair.damaged.lastWasPartial());
}

TEST(DamageRedraw, MergesNearbyRectanglesAndKeepsFew) {
  using scene::PixelRect;
  // Overlapping ones become one; far apart ones stay apart.
  auto merged = scene::mergeDamage({{0, 0, 10, 10}, {5, 5, 10, 10}, {100, 100, 4, 4}}, 8);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0], (PixelRect{0, 0, 15, 15}));
  EXPECT_EQ(merged[1], (PixelRect{100, 100, 4, 4}));
  // Capped: the cheapest unions first, and every input stays covered.
  std::vector<PixelRect> many;
  for (int i = 0; i < 20; ++i) many.push_back({i * 20, (i % 3) * 40, 5, 5});
  const auto few = scene::mergeDamage(many, 4);
  EXPECT_LE(few.size(), 4u);
  for (const PixelRect& r : many) {
    bool covered = false;
    for (const PixelRect& f : few) covered |= f.intersected(r) == r;
    EXPECT_TRUE(covered) << r.x << "," << r.y;
  }
  EXPECT_TRUE(scene::mergeDamage({{0, 0, 0, 5}}, 4).empty());
}

}  // namespace
