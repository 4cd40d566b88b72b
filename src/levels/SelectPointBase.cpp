#include "levels/SelectPointBase.h"

#include "levels/LevelConfig.h"
#include "scene/core/Node.h"
#include "shell/GameControl.h"

void SelectPointBase::init(int levelid) {
  levelId = levelid;
  if (LevelConfig::unlock_level >= levelid) {
    if (scene::Node* bg = BackGrooud_Obj.get()) bg->setAnimatorBool("unlock", true);
  }
}

void SelectPointBase::Dispose() {
  Game.reset();
  BackGrooud_Obj.reset();
  Sprite::Dispose();
}
