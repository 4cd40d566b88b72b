// Both prompts over the menu, drawn offscreen and saved for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "prompts/PromptScene.h"
#include "scene/Camera.h"
#include "scene/RenderOffscreen.h"
#include "support/Screenshots.h"

namespace {

using prompts_test::PromptScene;

scene::OffscreenRenderer::Rgba pixelAt(const PromptScene& p, scene::OffscreenRenderer& r,
                                       const scene::Node& n, float dx = 0, float dy = 0) {
  const scene::Vec2 c = p.s.w.mainCamera()->worldToScreen(n.position());
  return r.pixel(static_cast<int>(c.x + dx), static_cast<int>(c.y + dy));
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
  // The downloaded picture: green on its left half, red on its right.
  const auto left = pixelAt(p, r, *images, -10);
  const auto right = pixelAt(p, r, *images, 10);
  EXPECT_GT(left.g, left.r);
  EXPECT_GT(right.r, right.g);
}

}  // namespace
