#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/BaseSprite.h"
#include "display/Sprite.h"
#include "scene/host/TestDriver.h"
#include "support/LogCapture.h"
#include "support/Probe.h"

using scene::HeadlessWorld;
using scene::Node;

namespace {

struct Ticker {
  HeadlessWorld hw;
  Node* node = hw.world().createNode("ticker");
  Sprite* sprite = node->addComponent<Sprite>();
  Probe* probe = node->addComponent<Probe>();

  // Frames at 60 per second from 10 s; returns the frame numbers in which the handler ran.
  std::vector<int> run(int frames, double dt = 1.0 / 60.0) {
    // A frame is listed once however many pings it brought, and pokes are not seen here.
    std::vector<int> hits;
    for (int f = 0; f < frames; ++f) {
      const int before = probe->pings;
      hw.step(1, dt);
      if (probe->pings != before) hits.push_back(f);
    }
    return hits;
  }
  Ticker() {
    hw.clock().set(10.0 - 1.0 / 60.0);
    hw.step();  // components start
    // The step that started the components moved the clock on, so it is set back to make the first
    // frame of a run fall at 10.0 s.
    hw.clock().set(10.0 - 1.0 / 60.0);
  }
};

TEST(BaseSpriteHandler, FirstTickOnlyRecordsTheClockThenEveryOtherFrameAt60) {
  Ticker t;
  t.sprite->onEnterFrame("ping");
  const std::vector<int> hits = t.run(8);
  // LastTime holds the time of the last call, in frame 6. Frame 7 came too early for another call
  // and left it alone. The default delay must therefore be longer than one 60 Hz frame.
  EXPECT_FLOAT_EQ(t.sprite->LastTime, static_cast<float>(10.0 + 6.0 / 60.0));
  EXPECT_EQ(hits, (std::vector<int>{2, 4, 6}));
}

TEST(BaseSpriteHandler, ZeroDelayCallsEveryFrameIncludingTheFirst) {
  Ticker t;
  t.sprite->onEnterFrame("ping");
  t.sprite->DalayTime = 0;
  EXPECT_EQ(t.run(4), (std::vector<int>{0, 1, 2, 3}));
}

TEST(BaseSpriteHandler, LatenessIsNotCarriedOverAndPauseIsNotSubtracted) {
  Ticker t;
  t.sprite->DalayTime = 0.25f;
  t.sprite->onEnterFrame("ping");
  // Frames every 0.1 s: first tick records, calls at +0.3, +0.6 (not +0.5: no catch-up).
  EXPECT_EQ(t.run(7, 0.1), (std::vector<int>{3, 6}));
  t.sprite->PauseRuning = true;
  EXPECT_TRUE(t.run(5, 0.1).empty());
  // The last call was at 0.6 s and this frame is at 1.2 s. The paused time counts as elapsed, so
  // the 0.25 s delay is long over and the handler runs at once.
  t.sprite->PauseRuning = false;
  EXPECT_EQ(t.run(1, 0.1), (std::vector<int>{0}));
}

TEST(BaseSpriteHandler, TableGoesToTheTargetOrToItsOwnObject) {
  Ticker t;
  t.sprite->DalayTime = 0;
  Node* other = t.hw.world().createNode("other");
  Probe* target = other->addComponent<Probe>();
  auto table = scene::makeParams({{"target", scene::ObjectRef(target)}});
  t.sprite->onEnterFrame("ping", table);
  t.run(1);
  EXPECT_EQ(target->pings, 1);
  EXPECT_EQ(target->lastParams.get(), table.get());
  EXPECT_EQ(t.probe->pings, 0);
  // No table: called on itself without one; a table without "target" is passed along.
  t.sprite->onEnterFrame("ping");
  t.run(1);
  EXPECT_EQ(t.probe->pings, 1);
  EXPECT_EQ(t.probe->lastParams, nullptr);
  // A target that died: skipped with a log line, no crash.
  t.sprite->onEnterFrame("ping", table);
  other->destroy();
  t.run(1);
  // One frame passes between destroy and the capture, so the check holds whether the target dies
  // at once or at the end of a frame.
  LogCapture log;
  t.run(1);
  EXPECT_TRUE(log.contains("gone"));
  // A dead target does not fall back to the sprite's own object, unlike the interval timer's.
  EXPECT_EQ(t.probe->pings, 1);
}

TEST(BaseSpriteHandler, AHandlerMaySwitchRemoveOrDisposeItself) {
  Ticker t;
  t.sprite->DalayTime = 0;
  t.sprite->onEnterFrame("ping");
  t.probe->onPing = [&](const scene::ParamsPtr&) { t.sprite->onEnterFrame("poke"); };
  // The first frame calls ping, which switches the handler; the new one waits for the next frame,
  // so three frames give one ping and two pokes.
  t.run(3);
  EXPECT_EQ(t.probe->pings, 1);
  EXPECT_EQ(t.probe->pokes, 2);
  scene::Ref<Node> ref = t.node;
  t.sprite->onEnterFrame("ping");
  t.probe->onPing = [&](const scene::ParamsPtr&) { t.sprite->Dispose(); };
  t.hw.step(2);
  EXPECT_FALSE(ref);
}

TEST(DisplayObject, PositionRotationAlphaAndVisibility) {
  HeadlessWorld hw;
  Node* n = hw.world().createNode("n");
  Node* child = n->createChild("c");
  n->addDrawable().setColor({1, 0, 0, 1});
  child->addDrawable();
  n->addHitArea();
  n->setPosition({0, 0, 3});
  Sprite* s = n->addComponent<Sprite>();

  s->setX(340);  // moves at once: design (340, 0) is engine (1, 4)
  EXPECT_NEAR(n->position().x, 1, 1e-5);
  EXPECT_NEAR(n->position().y, 4, 1e-5);
  EXPECT_EQ(n->position().z, 3);  // a Sprite keeps its z
  s->storeX(40);                  // X only stores...
  EXPECT_NEAR(n->position().x, 1, 1e-5);
  // The stored x of 40 takes effect now: (40 - 240) / 100 = -2, and y is (400 - 400) / 100 = 0.
  s->setY(400);  // ...until the next move uses it
  EXPECT_NEAR(n->position().x, -2, 1e-5);
  EXPECT_NEAR(n->position().y, 0, 1e-5);

  s->setRotation(90);
  EXPECT_FLOAT_EQ(n->rotation(), -90);  // clockwise on screen
  LogCapture log;
  s->setRotation(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(log.contains("is Nan============"));
  EXPECT_FLOAT_EQ(n->rotation(), -90);

  s->setAlpha(0.5f);
  // Alpha goes into the material colour, which stays white; the red set on the drawable is a
  // separate value. Children get the same alpha.
  EXPECT_EQ(n->drawable()->materialColor(), (scene::Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(child->drawable()->materialColor(), (scene::Color{1, 1, 1, 0.5f}));

  s->setAlpha(0);
  s->setVisible(false);  // alpha already 0: the hit area keeps its state
  EXPECT_TRUE(n->hitArea()->enabled);
  // Showing the object sets alpha to 1, even though 0 was the last alpha asked for.
  s->setVisible(true);
  EXPECT_TRUE(s->visible());
  EXPECT_EQ(child->drawable()->materialColor().a, 1);
  s->setVisible(false);
  EXPECT_FALSE(n->hitArea()->enabled);
  s->setVisible(true);
  EXPECT_TRUE(n->hitArea()->enabled);

  s->setScale(2);
  EXPECT_EQ(s->scale(), 2);
  n->setPosition({1.5f, -1, 3});
  // Reads the node's position back into the stored design coordinates: 240 + 1.5 * 100 = 390 and
  // 400 + 1 * 100 = 500.
  s->ReSetPostion();
  EXPECT_NEAR(s->_x, 390, 1e-3);
  EXPECT_NEAR(s->_y, 500, 1e-3);
}

TEST(DisplayObject, BaseSpritePlacesAtDepthZero) {
  HeadlessWorld hw;
  Node* n = hw.world().createNode("n");
  n->setPosition({0, 0, 7});
  BaseSprite* s = n->addComponent<BaseSprite>();
  // These coordinates are only divided by 100: the origin is not moved to a corner and y is not
  // flipped, so -50 gives -0.5. The old depth of 7 is replaced by 0.
  s->SetPostion(100, -50);
  EXPECT_EQ(n->position(), (scene::Vec3{1, -0.5f, 0}));
}

}  // namespace

namespace {
TEST(BaseSpriteHandler, SwitchingToALongerHandlerNameInsideTheHandlerIsSafe) {
  Ticker t;
  t.sprite->DalayTime = 0;
  t.sprite->onEnterFrame("ping");
  Probe* second = t.node->addComponent<Probe>();
  t.probe->onPing = [&](const scene::ParamsPtr&) {
    // The new name is too long for a string's inline buffer, so assigning it can move the stored
    // characters while "ping" is still being delivered to the node's second probe. The delivery
    // must not depend on the sprite's stored name staying unchanged.
    t.sprite->onEnterFrame("a-handler-name-well-past-the-short-string-size");
  };
  t.run(2);
  EXPECT_EQ(t.probe->pings, 1);
  EXPECT_EQ(second->pings, 1);  // the second component still heard "ping"
}
}  // namespace
