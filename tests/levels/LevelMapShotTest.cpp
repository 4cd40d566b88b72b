// The first map page with a few levels done, drawn offscreen and saved for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "levels/LevelMapScene.h"
#include "scene/render/RenderOffscreen.h"
#include "support/Screenshots.h"

namespace {

TEST(LevelMapShot, FirstPageWithSomeLevelsDone) {
  levelmap_test::LevelMapScene s;
  LevelPage* page = s.open({20, 5, 5, -1, {12500, 8700, 430}});
  ASSERT_NE(page, nullptr);
  s.hw.run(0.1);
  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(s.w);
  const std::string path = testsupport::shotPath("level_map.png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("level map picture: %s\n", path.c_str());
  // The marker is drawn above level 5's thumbnail, not hidden behind it.
  const scene::Vec3 m = CoordinateSystem::WorldToFlash(page->YouIconObject->node().position());
  const auto px = r.pixel(static_cast<int>(m.x), static_cast<int>(m.y) - 20);
  const auto bg = r.pixel(5, 795);
  EXPECT_FALSE(px.r == bg.r && px.g == bg.g && px.b == bg.b);
}

}  // namespace
