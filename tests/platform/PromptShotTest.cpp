// Both prompts over the menu, drawn offscreen and saved for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/PromptScene.h"
#include "scene/core/Camera.h"
#include "scene/render/RenderOffscreen.h"
#include "support/Screenshots.h"

namespace {

using prompts_test::PromptScene;

scene::OffscreenRenderer::Rgba pixelAt(const PromptScene& p, scene::OffscreenRenderer& r,
                                       const scene::Node& n, float dx = 0, float dy = 0) {
  const scene::Vec2 c = p.s.w.mainCamera()->worldToScreen(n.position());
  return r.pixel(static_cast<int>(c.x + dx), static_cast<int>(c.y + dy));
}

// The panel's gold rim shows across the top of the prompt, above its first row.
void expectPanelRim(const PromptScene& p, scene::OffscreenRenderer& r) {
  scene::Node* top = p.popup() ? p.popup()->node().findDeep("PanelTop") : nullptr;
  ASSERT_NE(top, nullptr);
  ASSERT_NE(top->drawable(), nullptr);
  // 5 design units in from the top edge: on the rim (4 units of margin, 3 of gold).
  const scene::Vec3 at =
      top->position() + scene::Vec3{0, top->drawable()->size().y / 2 - 0.055f, 0};
  const scene::Vec2 c = p.s.w.mainCamera()->worldToScreen(at);
  const auto rim = r.pixel(static_cast<int>(c.x), static_cast<int>(c.y));
  EXPECT_GT(rim.r, 120) << "no gold rim at " << c.x << "," << c.y;
  EXPECT_GT(rim.r, rim.b + 60) << int(rim.r) << " " << int(rim.g) << " " << int(rim.b);
}

TEST(PromptShot, RatingPrompt) {
  PromptScene p;
  p.page()->ShowPopUpRate(true);
  ASSERT_NE(p.popup(), nullptr);
  p.s.hw.run(0.6);
  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(p.s.w);
  const std::string path = testsupport::shotPath("prompt_rate.png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("prompt shot: %s\n", path.c_str());
  expectPanelRim(p, r);
  // The "Love it" face is teal above its caption.
  const auto like = pixelAt(p, r, *p.button("like"), 0, -13);
  EXPECT_GT(like.g, like.r);
}

TEST(PromptShot, RecommendedAppPromptWithItsIcon) {
  PromptScene p;
  p.configureApp();
  p.page()->showTuijianApp(true);
  ASSERT_TRUE(p.waitFor([&] { return !p.page()->DownLoadHttp; }));
  p.page()->showTuijianApp(true);
  ASSERT_NE(p.popup(), nullptr);
  scene::Node* images = p.popup()->node().findDeep("Images");
  ASSERT_NE(images, nullptr);
  ASSERT_TRUE(p.waitFor([&] { return images->drawable()->sortingLayer() == winImageload::LAYER; }));
  p.s.hw.run(0.6);
  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(p.s.w);
  const std::string path = testsupport::shotPath("prompt_app.png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("prompt shot: %s\n", path.c_str());
  expectPanelRim(p, r);
  // The downloaded picture: green on its left half, red on its right.
  const auto left = pixelAt(p, r, *images, -10);
  const auto right = pixelAt(p, r, *images, 10);
  EXPECT_GT(left.g, left.r);
  EXPECT_GT(right.r, right.g);
}

TEST(PromptShot, ThankYouPromptTheSmallestPanel) {
  PromptScene p;
  p.page()->ShowThanksPop();
  ASSERT_NE(p.popup(), nullptr);
  p.s.hw.run(0.6);
  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(p.s.w);
  const std::string path = testsupport::shotPath("prompt_thanks.png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("prompt shot: %s\n", path.c_str());
  expectPanelRim(p, r);
}

}  // namespace
