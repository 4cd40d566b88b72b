#include <gtest/gtest.h>

#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/render/Renderer.h"

namespace {

TEST(FrameSkip, UnchangedFrameIsNotDrawn) {
  scene::World world;
  scene::Node* n = world.createNode("Gem");
  n->addDrawable();
  scene::NullRenderer r;
  world.runFrame(0);
  EXPECT_TRUE(r.drawIfChanged(world));
  ASSERT_EQ(r.framesDrawn(), 1u);
  EXPECT_EQ(r.lastQuadCount(), 1u);

  // Frames in which nothing visible happens cost no drawing.
  for (int i = 1; i <= 5; ++i) {
    world.runFrame(i / 60.0);
    EXPECT_FALSE(r.drawIfChanged(world));
  }
  EXPECT_EQ(r.framesDrawn(), 1u);

  // Each kind of visible change draws exactly one more frame.
  auto changed = [&](auto&& change) {
    const uint64_t before = r.framesDrawn();
    change();
    world.runFrame(1.0);
    EXPECT_TRUE(r.drawIfChanged(world));
    EXPECT_FALSE(r.drawIfChanged(world));
    return r.framesDrawn() - before;
  };
  EXPECT_EQ(changed([&] { n->setLocalPosition({1, 0, 0}); }), 1u);
  EXPECT_EQ(changed([&] { n->drawable()->setTextureOffset({0.2f, 0}); }), 1u);
  EXPECT_EQ(changed([&] { n->drawable()->setMaterialColor({1, 1, 1, 0.5f}); }), 1u);
  EXPECT_EQ(changed([&] { n->setActive(false); }), 1u);
  EXPECT_EQ(changed([&] { r.setOutputSize({600, 800}); }), 1u);
  EXPECT_EQ(changed([&] { r.invalidate(); }), 1u);
}

TEST(Letterbox, FitsScreenShapeAndMapsPointerThroughIt) {
  // A wide window: bars left and right.
  const scene::Viewport vp = scene::letterbox({480, 800}, 1000, 800);
  EXPECT_FLOAT_EQ(vp.x, 260);
  EXPECT_FLOAT_EQ(vp.y, 0);
  EXPECT_FLOAT_EQ(vp.w, 480);
  EXPECT_FLOAT_EQ(vp.h, 800);
  const scene::Vec2 p = scene::outputToScreen({260 + 240, 400}, vp, {480, 800});
  EXPECT_FLOAT_EQ(p.x, 240);
  EXPECT_FLOAT_EQ(p.y, 400);

  // A tall window at half scale: bars top and bottom.
  const scene::Viewport tall = scene::letterbox({480, 800}, 240, 600);
  EXPECT_FLOAT_EQ(tall.w, 240);
  EXPECT_FLOAT_EQ(tall.h, 400);
  EXPECT_FLOAT_EQ(tall.y, 100);
  const scene::Vec2 q = scene::outputToScreen({120, 500}, tall, {480, 800});
  EXPECT_FLOAT_EQ(q.x, 240);
  EXPECT_FLOAT_EQ(q.y, 800);
}

}  // namespace
