#include "board/twirlAnim.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

namespace {

scene::Ref<scene::Node> makeLayer(scene::Node& parent, const std::string& link) {
  if (link.empty()) {
    scene::Log::warn("twirlAnim===no layer link");
    return nullptr;
  }
  scene::Node* n = parent.world().instantiate(link, &parent);
  if (n) n->setLocalPosition({0, 0, 0});
  return n;
}

// One ring's turn: rate degrees a call, folded back below a full turn.
void turn(const scene::Ref<scene::Node>& layer, int& angle, int rate) {
  angle += rate;
  // One subtraction is enough for rates up to 360: from 355 a rate of 9 gives 364, then 4. An
  // angle of exactly 360 is kept.
  if (angle > 360) angle -= 360;
  if (scene::Node* n = layer.get()) n->setLocalRotation(static_cast<float>(angle));
}

}  // namespace

void twirlAnim::init() {
  if (destroying()) return;
  AnimObj0 = makeLayer(node(), Animlayer_link0);
  AnimObj1 = makeLayer(node(), Animlayer_link1);
  AnimObj2 = makeLayer(node(), Animlayer_link2);
  onEnterFrame("DoHandle");
}

void twirlAnim::DoHandle() {
  turn(AnimObj0, angle0, rotate_rate0);
  turn(AnimObj1, angle1, rotate_rate1);
  turn(AnimObj2, angle2, rotate_rate2);
}

void twirlAnim::Dispose() {
  RemoveEnterFrame();
  BaseSprite::Dispose();
}

const scene::HandlerTable* twirlAnim::handlers() const {
  static const scene::HandlerTable table(nullptr,
                                         {scene::handler<&twirlAnim::DoHandle>("DoHandle")});
  return &table;
}
