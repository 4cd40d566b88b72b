#pragma once

#include <string>

#include "display/Sprite.h"
#include "scene/core/Object.h"

namespace scene {
class Node;
}

// The three rings that turn over a colour bomb, each at its own rate. Runs on its own named
// handler, so the rings keep turning while the board is paused.
class twirlAnim : public Sprite {
 public:
  std::string Animlayer_link0;
  std::string Animlayer_link1;
  std::string Animlayer_link2;
  scene::Ref<scene::Node> AnimObj0;
  scene::Ref<scene::Node> AnimObj1;
  scene::Ref<scene::Node> AnimObj2;
  int angle0 = 0;
  int angle1 = 0;
  int angle2 = 0;
  int rotate_rate0 = 9;
  int rotate_rate1 = 7;
  int rotate_rate2 = 5;

  void init();
  void DoHandle();
  void Dispose();

  const scene::HandlerTable* handlers() const override;
};
