#include "display/GameButton.h"

#include "display/Events.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"

void GameButton::start() {
  sr = node().drawable();
}

void GameButton::onPointerDown() {
  if (!sr) sr = node().drawable();
  if (Anim_type == 1) {
    // The resting height is saved here because onPointerUp tweens back to it.
    source_y = node().position().y;
    world().tweens().moveYTo(node(), source_y - 0.1f, {.time = 0.2f});
  } else if (Anim_type == 0 && sr) {
    sr->setColor({1, 1, 1, PressAlpha});
  }
  Draging = true;
}

void GameButton::onPointerDrag() {
  if (!LookDraging || !Draging) return;
  const scene::Camera* cam = world().mainCamera();
  if (!cam) return;
  const scene::Vec3 w = cam->screenToWorld(world().pointerPosition());
  dispatchEvent(DEvent::EVENT_MOUSE_DRAG_UP, DEvent(w.x, w.y));
}

void GameButton::onPointerUp() {
  if (Anim_type == 1) {
    world().tweens().moveYTo(node(), source_y, {.time = 0.2f});
  } else if (Anim_type == 0 && sr) {
    sr->setColor({1, 1, 1, 1});
  }
  Draging = false;
  dispatchEvent(UEvent::EVENT_MOUSE_UP);
  // Listeners may have hidden or disposed the button; use its state as it is now.
  if (onceClick && node().activeInHierarchy()) {
    node().setHitAreaEnabled(false);
    if (ButtonWait) world().routines().start(*this, Rearm(ButtonWaitTime));
  }
}

void GameButton::onEnable() {
  if (onceClick) node().setHitAreaEnabled(true);
}

// Runs as a coroutine, so the wait of ButtonWaitTime seconds doesn't block the frame.
scene::Routine GameButton::Rearm(float seconds) {
  co_await scene::WaitSeconds{seconds};
  node().setHitAreaEnabled(true);
}
