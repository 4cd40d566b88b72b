#include "shell/Loading.h"

#include "display/CoordinateSystem.h"
#include "scene/core/Node.h"

void Loading::init(float x, float y) {
  SetFlashPostion(CoordinateSystem::WorldXToFlashX(x * 100),
                  CoordinateSystem::WorldYToFlashY(y * 100));
  onEnterFrame("DoHandle");
}

void Loading::DoHandle() {
  angle += rotate_rate;
  // With a step of 12 the angle reaches 360 and stays there for that frame; the next gives 372,
  // which wraps to 12.
  if (angle > 360) angle -= 360;
  if (scene::Node* mc = Load_mc.get()) mc->setRotation(static_cast<float>(angle));
}

void Loading::Dispose() {
  Sprite::Dispose();
}

// Chains to the Sprite table, so names handled by the base class still resolve.
const scene::HandlerTable* Loading::handlers() const {
  static const scene::HandlerTable table(Sprite::handlers(),
                                         {scene::handler<&Loading::DoHandle>("DoHandle")});
  return &table;
}
