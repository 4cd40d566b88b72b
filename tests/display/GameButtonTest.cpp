#include <gtest/gtest.h>

#include "display/Events.h"
#include "display/GameButton.h"
#include "effects/BaseEase.h"
#include "scene/core/Camera.h"
#include "scene/host/TestDriver.h"

using scene::HeadlessWorld;
using scene::Node;

namespace {

struct ButtonScene {
  HeadlessWorld hw;
  Node* node = nullptr;
  GameButton* button = nullptr;
  int ups = 0;
  const scene::Vec2 at{240, 400};

  // The closing step starts the components before a test sends input. The counting listener
  // captures this, so a scene must stay where it was built.
  explicit ButtonScene(bool withSprite = true) {
    hw.world().setEaseCatalog(&BaseEaseCatalog::instance());
    Node* cam = hw.world().createNode("camera");
    cam->setPosition({0, 0, -10});
    hw.world().setMainCamera(cam->addComponent<scene::Camera>());
    node = hw.world().createNode("button");
    if (withSprite) node->addDrawable();
    node->addHitArea().size = {1, 0.5f};
    button = node->addComponent<GameButton>();
    button->addEventListener(Event::EVENT_MOUSE_UP, [this] { ++ups; });
    hw.step();
  }
};

TEST(GameButton, TintStyleDimsWhileHeldAndDispatchesOnRelease) {
  ButtonScene s;
  s.hw.press(s.at);
  s.hw.step();
  EXPECT_TRUE(s.button->Draging);
  EXPECT_FLOAT_EQ(s.node->drawable()->color().a, 0.95f);
  EXPECT_EQ(s.ups, 0);
  s.hw.release(s.at);
  s.hw.step();
  EXPECT_EQ(s.node->drawable()->color().a, 1);
  EXPECT_EQ(s.ups, 1);
  EXPECT_TRUE(s.node->hitArea()->enabled);  // not a once-click button
}

TEST(GameButton, DipStyleReturnsToWhereItWasBeforeThePress) {
  ButtonScene s;
  s.button->Anim_type = 1;
  // The node is moved after the scene has started, so the button has to take its rest height from
  // the press, not from its start.
  s.node->setPosition({0, 0.2f, 0});
  s.hw.press({240, 380});
  s.hw.step(3, 0.02);
  EXPECT_LT(s.node->position().y, 0.2f);
  s.hw.release({240, 380});
  s.hw.step(30, 0.02);
  EXPECT_NEAR(s.node->position().y, 0.2f, 1e-5);
  EXPECT_EQ(s.ups, 1);
}

TEST(GameButton, OnceClickStaysDisarmedUntilReactivated) {
  ButtonScene s;
  s.button->onceClick = true;
  s.hw.tap(s.at);
  // Three seconds pass to show that waiting alone does not rearm the button; only the switch to
  // inactive and back does.
  s.hw.run(3.0);
  s.hw.tap(s.at);
  EXPECT_EQ(s.ups, 1);
  s.node->setActive(false);
  s.node->setActive(true);
  s.hw.tap(s.at);
  EXPECT_EQ(s.ups, 2);
}

TEST(GameButton, ButtonWaitRearmsAfterItsTime) {
  ButtonScene s;
  s.button->onceClick = true;
  s.button->ButtonWait = true;
  s.hw.tap(s.at);
  s.hw.run(0.5);
  s.hw.tap(s.at);  // within the second
  EXPECT_EQ(s.ups, 1);
  // 0.5 + 0.6 = 1.1 s since the first tap but only 0.6 s since the second, so an ignored tap must
  // not restart the wait.
  s.hw.run(0.6);
  s.hw.tap(s.at);
  EXPECT_EQ(s.ups, 2);
}

TEST(GameButton, ListenerHidingTheButtonStillGetsTheEventAndNothingIsDisarmed) {
  ButtonScene s;
  s.button->onceClick = true;
  s.button->addEventListener(Event::EVENT_MOUSE_UP, [&] { s.node->setActive(false); });
  s.hw.tap(s.at);
  EXPECT_EQ(s.ups, 1);
  EXPECT_TRUE(s.node->hitArea()->enabled);  // inactive at that moment: not disarmed
}

TEST(GameButton, WithoutASpriteItStillDispatchesAndDragsReportWorldPoints) {
  ButtonScene s(false);
  s.button->LookDraging = true;
  std::vector<DEvent> drags;
  s.button->addEventListener(DEvent::EVENT_MOUSE_DRAG_UP, [&](const scene::EventArgs& e) {
    if (const DEvent* d = e.get<DEvent>()) drags.push_back(*d);
  });
  s.hw.press(s.at);
  s.hw.step();
  // One world unit is 100 pixels, so the point maps to ((340 - 240) / 100, (400 - 300) / 100) =
  // (1, 1).
  s.hw.drag({340, 300});
  s.hw.step();
  s.hw.release({340, 300});
  s.hw.step();
  EXPECT_EQ(s.ups, 1);
  ASSERT_FALSE(drags.empty());
  EXPECT_NEAR(drags.back().xx, 1, 1e-4);
  EXPECT_NEAR(drags.back().yy, 1, 1e-4);
}

TEST(GameButton, DisposingInsideTheListenerIsSafe) {
  ButtonScene s;
  s.button->onceClick = true;
  s.button->ButtonWait = true;
  scene::Ref<Node> ref = s.node;
  s.button->addEventListener(Event::EVENT_MOUSE_UP, [&] { s.node->destroy(); });
  s.hw.tap(s.at);
  // Two seconds outlast the one-second wait, so a rearm still pending for the destroyed button
  // would come due here.
  s.hw.run(2.0);
  EXPECT_FALSE(ref);
  EXPECT_EQ(s.ups, 1);
}

}  // namespace
