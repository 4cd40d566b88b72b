// The view's shake: 3 design units down, back up to 2 above, home again; shakes add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/BoardFxScene.h"
#include "display/Motion.h"
#include "support/LogCapture.h"

using boardfx_test::BoardFxScene;

namespace {

// Camera offsets (design units down) each time it moves, until every shaker is done.
std::vector<float> runShakes(BoardFxScene& s, float startY, int maxSteps = 400) {
  std::vector<float> path;
  float last = 0;
  for (int i = 0; i < maxSteps && !s.page->m_shakers.empty(); ++i) {
    s.hw.step(1, BoardFxScene::kFrame);
    const float now = s.camDown(startY);
    if (std::fabs(now - last) > 1e-3f) path.push_back(std::round(now * 1000) / 1000);
    last = now;
  }
  return path;
}

TEST(FieldShaker, OneShakeGoesDownThreeUpToTwoAboveAndHome) {
  BoardFxScene s;
  const scene::Vec3 start = s.camera->position();
  s.page->addShaker();
  ASSERT_EQ(s.page->m_shakers.size(), 1u);
  FieldShaker* sh = s.page->m_shakers[0].get();
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(sh->node().parent(), s.page->ShakerParent.get());
  EXPECT_TRUE(sh->m_target.sameAs(s.adaptation));
  EXPECT_TRUE(sh->m_game.sameAs(s.page));
  EXPECT_EQ(sh->m_curr_frame, 1);
  EXPECT_EQ(sh->UpdateHandle, "enterframe");
  scene::Ref<scene::Node> node = &sh->node();

  const std::vector<float> path = runShakes(s, start.y);
  EXPECT_EQ(path, (std::vector<float>{1, 2, 3, 2, 1, 0, -1, -2, -1, 0}));
  EXPECT_TRUE(s.page->m_shakers.empty());
  EXPECT_EQ(s.page->releases, 1);
  s.hw.step(1, BoardFxScene::kFrame);
  EXPECT_FALSE(node);
  EXPECT_NEAR(s.camera->position().y, start.y, 1e-5);
  EXPECT_EQ(s.camera->position().x, start.x);
  EXPECT_EQ(s.camera->position().z, start.z);
}

TEST(FieldShaker, AWaveOfFiveAddsUpAndComesHome) {
  BoardFxScene s;
  const scene::Vec3 start = s.camera->position();
  for (int k = 0; k < 5; ++k) s.page->addShaker();
  EXPECT_EQ(s.page->m_shakers.size(), 5u);
  const std::vector<float> path = runShakes(s, start.y);
  ASSERT_FALSE(path.empty());
  EXPECT_FLOAT_EQ(*std::max_element(path.begin(), path.end()), 15);
  EXPECT_FLOAT_EQ(*std::min_element(path.begin(), path.end()), -10);
  EXPECT_TRUE(s.page->m_shakers.empty());
  EXPECT_EQ(s.page->releases, 5);
  EXPECT_NEAR(s.camera->position().y, start.y, 1e-4);
  s.hw.step(1, BoardFxScene::kFrame);
  EXPECT_EQ(s.page->ShakerParent->childCount(), 0u);
}

TEST(FieldShaker, StaggeredShakesComeHomeToo) {
  BoardFxScene s;
  const scene::Vec3 start = s.camera->position();
  for (int k = 0; k < 4; ++k) {
    s.page->addShaker();
    s.hw.step(k + 1, BoardFxScene::kFrame);
  }
  runShakes(s, start.y);
  EXPECT_TRUE(s.page->m_shakers.empty());
  EXPECT_NEAR(s.camera->position().y, start.y, 1e-4);
}

TEST(FieldShaker, FinishesAndGoesWithoutACameraOrABoardThatTakesItBack) {
  BoardFxScene s;
  s.control->CameraObject.reset();
  LogCapture log;
  const scene::Vec3 start = s.camera->position();
  s.page->addShaker();
  EXPECT_TRUE(log.contains("shaker without a camera"));
  // And one whose board has lost its list: it still removes itself.
  s.page->hasShakerList = false;
  s.control->CameraObject = s.adaptation;
  s.page->addShaker();
  ASSERT_EQ(s.page->m_shakers.size(), 2u);
  scene::Ref<FieldShaker> a = s.page->m_shakers[0];
  scene::Ref<FieldShaker> b = s.page->m_shakers[1];
  s.hw.run(1.0, BoardFxScene::kFrame);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_NEAR(s.camera->position().y, start.y, 1e-5);
  EXPECT_EQ(s.page->ShakerParent->childCount(), 0u);
}

TEST(FieldShaker, ReleaseTakesOnlyItsOwnAndSurvivesNulls) {
  BoardFxScene s;
  s.page->addShaker();
  s.page->addShaker();
  scene::Ref<FieldShaker> first = s.page->m_shakers[0];
  BoardEffects::releaseShaker(nullptr, first.get());
  BoardEffects::releaseShaker(&s.page->m_shakers, nullptr);
  EXPECT_EQ(s.page->m_shakers.size(), 2u);
  // A shaker from elsewhere is not disposed.
  scene::Node* stray = s.w.instantiate(prefabs::kShakerLink, &s.page->node());
  ASSERT_NE(stray, nullptr);
  scene::Ref<FieldShaker> strayRef = stray->getComponent<FieldShaker>();
  BoardEffects::releaseShaker(&s.page->m_shakers, strayRef.get());
  EXPECT_EQ(s.page->m_shakers.size(), 2u);
  EXPECT_FALSE(stray->destroying());
  BoardEffects::releaseShaker(&s.page->m_shakers, first.get());
  ASSERT_EQ(s.page->m_shakers.size(), 1u);
  EXPECT_FALSE(s.page->m_shakers[0].sameAs(first.get()));
  s.hw.step(1, BoardFxScene::kFrame);
  EXPECT_FALSE(first);
  EXPECT_TRUE(strayRef);
  // A disposed entry is dropped on the next release.
  s.page->m_shakers[0]->Dispose();
  s.hw.step(1, BoardFxScene::kFrame);
  BoardEffects::releaseShaker(&s.page->m_shakers, nullptr);
  EXPECT_TRUE(s.page->m_shakers.empty());
}

}  // namespace

namespace {

// Less motion: the shaker runs its frames and is released as ever, and the view stays still.
TEST(FieldShaker, WithReducedMotionTheViewStaysAndTheShakerStillEnds) {
  BoardFxScene s;
  Motion::reduced = true;
  const scene::Vec3 start = s.camera->position();
  s.page->addShaker();
  ASSERT_EQ(s.page->m_shakers.size(), 1u);
  int frames = 0;
  while (!s.page->m_shakers.empty() && frames < 400) {
    s.hw.step(1, BoardFxScene::kFrame);
    ++frames;
    EXPECT_EQ(s.camera->position().y, start.y);
  }
  EXPECT_TRUE(s.page->m_shakers.empty());
  EXPECT_EQ(s.page->releases, 1);
  Motion::reduced = false;
  // As many frames as a shake that moves the view.
  s.page->addShaker();
  int moving = 0;
  while (!s.page->m_shakers.empty() && moving < 400) {
    s.hw.step(1, BoardFxScene::kFrame);
    ++moving;
  }
  EXPECT_EQ(moving, frames);
}

}  // namespace
