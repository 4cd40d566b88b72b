#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/core/Camera.h"
#include "scene/core/Component.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"

namespace {

// Records which node's components heard the pointer.
class PressRecorder : public scene::Component {
 public:
  std::vector<std::string>* journal = nullptr;
  void onPointerDown() override { journal->push_back(node().name() + ":down"); }
  void onPointerUp() override { journal->push_back(node().name() + ":up"); }
};

struct PickScene {
  scene::World world;
  std::vector<std::string> journal;
  scene::Node* near = nullptr;
  scene::Node* far = nullptr;

  PickScene() {
    world.setScreenSize({480, 800});
    scene::Node* cam = world.createNode("Camera");
    cam->setLocalPosition({0, 0, -10});
    world.setMainCamera(cam->addComponent<scene::Camera>());
    // The far one comes later in the tree and would win on draw order alone.
    near = add("Near", -1, scene::HitArea::Shape::Box);
    far = add("Far", 2, scene::HitArea::Shape::Circle);
    world.runFrame(0);  // start the recorders
  }
  scene::Node* add(const std::string& name, float z, scene::HitArea::Shape shape) {
    scene::Node* n = world.createNode(name);
    n->setLocalPosition({0.2f, 0.1f, z});
    scene::HitArea& h = n->addHitArea();
    h.shape = shape;
    h.size = {1, 1};
    h.radius = 0.6f;
    n->addComponent<PressRecorder>()->journal = &journal;
    return n;
  }
  // Press and release at the screen centre: world (0, 0), inside both areas.
  void tap() {
    world.pointerDown({240, 400});
    world.runFrame(0.1);
    world.pointerUp({240, 400});
    world.runFrame(0.2);
  }
};

TEST(Picking, NearerHitAreaGetsThePressAndRelease) {
  PickScene s;
  EXPECT_EQ(s.world.pick({240, 400}), s.near);
  s.tap();
  EXPECT_EQ(s.journal, (std::vector<std::string>{"Near:down", "Near:up"}));
}

TEST(Picking, DisabledHitAreaGetsNothing) {
  PickScene s;
  s.near->setHitAreaEnabled(false);
  s.tap();
  EXPECT_EQ(s.journal, (std::vector<std::string>{"Far:down", "Far:up"}));

  s.journal.clear();
  s.far->setHitAreaEnabled(false);
  s.tap();
  EXPECT_TRUE(s.journal.empty());
  EXPECT_EQ(s.world.pick({240, 400}), nullptr);
}

TEST(Picking, PressOutsideEveryAreaReachesNoOne) {
  PickScene s;
  s.world.pointerDown({10, 10});
  s.world.runFrame(0.1);
  s.world.pointerUp({10, 10});
  s.world.runFrame(0.2);
  EXPECT_TRUE(s.journal.empty());
}

}  // namespace
