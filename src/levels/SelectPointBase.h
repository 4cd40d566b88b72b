#pragma once

#include <string>

#include "display/Sprite.h"
#include "scene/core/Object.h"

class GameControl;
namespace scene {
class Node;
}

// A road dot on the level map; lit when the level it leads to is unlocked.
class SelectPointBase : public Sprite {
 public:
  int levelId = 0;
  // Background animation controller with the boolean parameter "unlock".
  scene::Ref<scene::Node> BackGrooud_Obj;
  std::string Name = "Point";
  scene::Ref<GameControl> Game;

  virtual ~SelectPointBase() = default;
  void init(int levelid);
  virtual void Dispose();
};
