// The promotion icon over the menu, drawn offscreen and saved for a person to look at.
#include <gtest/gtest.h>

#include "platform/PromoScene.h"
#include "scene/render/RenderOffscreen.h"

namespace {

TEST(FlowAdsShot, IconOverTheMenu) {
  promo_test::PromoScene p;
  ASSERT_TRUE(p.ready());
  scene::OffscreenRenderer r({480, 800});
  scene::Vec2 c;
  ASSERT_TRUE(p.shotOverTheMenu(r, "promo_icon.png", &c));

  // The gold frame is drawn on its ring, around the icon's centre at (70, 60).
  const auto ring = r.pixel(static_cast<int>(c.x) + 44, static_cast<int>(c.y));
  EXPECT_GT(ring.r, 150) << "frame";
  EXPECT_GT(ring.r, ring.b);
  // Inside the frame, the downloaded picture itself: green on its left half, red on its right.
  const auto left = r.pixel(static_cast<int>(c.x) - 10, static_cast<int>(c.y));
  const auto right = r.pixel(static_cast<int>(c.x) + 10, static_cast<int>(c.y));
  EXPECT_GT(left.g, left.r) << "the downloaded picture's left half";
  EXPECT_GT(right.r, right.g) << "the downloaded picture's right half";
}

}  // namespace
