// Pictures decoded ahead at start-up: each is handed over once, and one decoded at a guess of its
// drawn size is handed over only when the guess was right (else the cache would draw a picture
// of the wrong size, blurred).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/render/PicturePrefetch.h"
#include "scene/render/RenderTestScene.h"

namespace {

std::vector<uint8_t> grey(int w, int h) {
  return std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 200);
}

TEST(PicturePrefetch, HandsEachPictureOverOnceAndAGuessedSizeOnlyWhenRight) {
  TempResources res;
  res.png("a.png", 40, 20, grey(40, 20));
  res.png("b.png", 40, 20, grey(40, 20));
  res.png("c.png", 40, 20, grey(40, 20));
  scene::prefetchPictures({"a.png", "missing.png"});
  scene::prefetchPictureToFit("b.png", 20, 20);
  scene::expectPrefetchedSize("b.png", 20, 10);
  scene::prefetchPictureToFit("c.png", 20, 20);
  scene::expectPrefetchedSize("c.png", 30, 15);

  const auto a = scene::takePrefetched("a.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width, 40);
  EXPECT_FALSE(scene::takePrefetched("a.png"));  // taken already
  EXPECT_FALSE(scene::takePrefetched("missing.png"));
  EXPECT_FALSE(scene::takePrefetched("never-asked.png"));
  const auto b = scene::takePrefetched("b.png");  // shrunk to the size it is wanted at
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 20);
  EXPECT_EQ(b->height, 10);
  EXPECT_FALSE(scene::takePrefetched("c.png"));  // wanted larger than it was decoded
  scene::endPrefetch();
}

}  // namespace
