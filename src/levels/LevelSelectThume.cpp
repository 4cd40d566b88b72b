#include "levels/LevelSelectThume.h"

#include "data/GameData.h"
#include "display/KeyFocus.h"
#include "levels/LevelConfig.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "text/GameScoreScript.h"

void LevelSelectThume::init(int levelid) {
  Name = "Name";
  SelectPointBase::init(levelid);
  GameScoreScript* score = ScoreNum.get();
  if (score) score->init();
  KeyFocus* keys = node().getComponent<KeyFocus>();
  if (LevelConfig::unlock_level < levelId) {
    node().setHitAreaEnabled(false);
    if (keys) keys->withdraw();
    if (scene::Node* l = slock.get()) l->setActive(true);
    return;
  }
  if (GameScoreScript* num = levelNum.get()) {
    num->init();
    num->setNumber(levelId);
  } else {
    scene::Log::warn("LevelSelectThume===no level number===", levelId);
  }
  const int best = GameData::getScoreOflevel(levelId);
  if (score && best > 0) {
    score->node().setActive(true);
    score->setNumber(best);
  }
  if (levelid == LevelConfig::current_level) {
    if (keys) keys->roles |= kKeyMain;
    onEnterFrame("UpdateAnim");
    DalayTime = ANIM_INTERVAL;
  }
}

void LevelSelectThume::UpdateAnim() {
  world().tweens().shakeScale(node(), {ANIM_AMOUNT, ANIM_AMOUNT, 0}, {.time = ANIM_TIME});
}

// The level starts from ShakeComplete, so the shake is seen first.
void LevelSelectThume::onPointerDown() {
  // One press only: the area stays off until the page goes.
  node().setHitAreaEnabled(false);
  scene::TweenOptions o;
  o.time = PRESS_TIME;
  o.onComplete = {this, "ShakeComplete", nullptr};
  world().tweens().shakePosition(node(), {0, PRESS_AMOUNT, 0}, o);
}

void LevelSelectThume::ShakeComplete() {
  GameControl* game = Game.get();
  if (!game) {
    scene::Log::warn("LevelSelectThume===no controller===", levelId);
    return;
  }
  game->LevelSelectHandle(levelId);
}

void LevelSelectThume::Dispose() {
  levelNum.reset();
  ScoreNum.reset();
  slock.reset();
  star1.reset();
  star2.reset();
  star3.reset();
  SelectPointBase::Dispose();
}

// Holds the names used by onEnterFrame and the press tween; renaming one means changing both
// places.
const scene::HandlerTable* LevelSelectThume::handlers() const {
  static const scene::HandlerTable table(
      SelectPointBase::handlers(),
      {scene::handler<&LevelSelectThume::UpdateAnim>("UpdateAnim"),
       scene::handler<&LevelSelectThume::ShakeComplete>("ShakeComplete")});
  return &table;
}
