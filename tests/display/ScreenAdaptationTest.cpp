#include <gtest/gtest.h>

#include "display/CoordinateSystem.h"
#include "display/ScreenAdaptation.h"
#include "scene/core/Camera.h"
#include "scene/host/TestDriver.h"

namespace {

struct Case {
  int w, h;
  float aspect, halfHeight, clipHeight, clipDesignHeight;
};

class Adaptation : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    ScreenAdaptation::clip_height = 0;
    CoordinateSystem::Reinit(480, 800);
  }
};

TEST_P(Adaptation, FitsTheDesignScreen) {
  const Case c = GetParam();
  scene::HeadlessWorld hw({c.w, c.h});
  scene::Node* camNode = hw.world().createNode("Main Camera");
  camNode->setPosition({0, 0, -10});
  auto* cam = camNode->addComponent<scene::Camera>();
  hw.world().setMainCamera(cam);
  camNode->addComponent<ScreenAdaptation>()->init();
  EXPECT_NEAR(cam->aspect(), c.aspect, 1e-4);
  EXPECT_NEAR(cam->orthographicSize(), c.halfHeight, 1e-4);
  EXPECT_NEAR(ScreenAdaptation::clip_height, c.clipHeight, 1e-4);
  EXPECT_NEAR(CoordinateSystem::Clip_height, c.clipDesignHeight, 1e-2);
  EXPECT_NEAR(camNode->position().y, c.clipHeight, 1e-4);
  // The top edge of the view stays at design y = 0.
  const scene::Vec3 top = cam->screenToWorld({0, 0});
  EXPECT_NEAR(CoordinateSystem::WorldToFlash(top).y, 0, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Screens, Adaptation,
                         ::testing::Values(Case{480, 800, 0.6f, 4, 0, 800},
                                           Case{720, 1280, 0.6f, 4, 0, 800},
                                           Case{768, 1024, 0.68f, 3.52941f, 0.47059f, 705.88f},
                                           Case{640, 960, 0.666667f, 3.6f, 0.4f, 720}));

// The single-axis functions only shift and flip, so design y 0 gives 400, whereas WorldToFlash
// also scales by 100 and takes 4 for the same edge. Its z passes through.
TEST(CoordinateSystem, Conversions) {
  EXPECT_EQ(CoordinateSystem::FlashXToWorldX(240), 0);
  EXPECT_EQ(CoordinateSystem::FlashYToWorldY(0), 400);
  EXPECT_EQ(CoordinateSystem::WorldToFlash({0, 4, 2}), (scene::Vec3{240, 0, 2}));
  EXPECT_EQ(CoordinateSystem::WorldXToFlashX(-240), 0);
  EXPECT_EQ(CoordinateSystem::WorldYToFlashY(-400), 800);
}

}  // namespace
