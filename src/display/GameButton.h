#pragma once

#include "scene/core/Component.h"
#include "scene/core/Events.h"
#include "scene/core/Routine.h"

namespace scene {
class Drawable;
}

// A pressable button: tints (style 0) or dips (style 1) while held and dispatches "mouse_up" on
// release. With onceClick it disarms itself after a release, until re-armed.
class GameButton : public scene::Component, public scene::EventDispatcher {
 public:
  bool LookDraging = false;
  bool onceClick = false;
  float PressAlpha = 0.95f;
  bool ButtonWait = false;
  float ButtonWaitTime = 1;
  scene::Drawable* sr = nullptr;  // this node's own drawable
  bool Draging = false;
  int Anim_type = 0;
  float source_y = 0;

  void SetDrag(bool t) { Draging = t; }

  void start() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void onEnable() override;

 private:
  scene::Routine Rearm(float seconds);
};
