#pragma once

#include "display/Sprite.h"
#include "scene/core/Object.h"

class MainPage;

// The invisible object over the board that takes the pointer and carries the board's tick.
class MouseEvent : public Sprite {
 public:
  // The tick's shortest interval, in seconds.
  static constexpr float TICK_INTERVAL = 0.01f;

  scene::Ref<MainPage> rootMovie;
  bool eventAble = true;

  // Links the board and starts the tick.
  void Init(MainPage* _rootMovie);
  void EnterFrame();
  // The tick is due every frame while the board has something to do, and sleeps otherwise.
  double nextWake() const override;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;

  const scene::HandlerTable* handlers() const override;
};
