#pragma once

#include "levels/SelectPointBase.h"
#include "scene/core/Object.h"

class GameScoreScript;
namespace scene {
class Node;
}

// A level thumbnail: number, best score and lock; pressing an unlocked one starts its level.
class LevelSelectThume : public SelectPointBase {
 public:
  scene::Ref<GameScoreScript> levelNum;
  scene::Ref<GameScoreScript> ScoreNum;
  scene::Ref<scene::Node> slock;
  scene::Ref<scene::Node> star1;
  scene::Ref<scene::Node> star2;
  scene::Ref<scene::Node> star3;

  // How often the current level's thumbnail wobbles, and how.
  static constexpr float ANIM_INTERVAL = 1.5f;
  static constexpr float ANIM_TIME = 0.2f;
  static constexpr float ANIM_AMOUNT = 0.25f;
  static constexpr float PRESS_TIME = 0.3f;
  static constexpr float PRESS_AMOUNT = 0.08f;

  void init(int levelid);
  void UpdateAnim();
  void ShakeComplete();
  void onPointerDown() override;
  void Dispose() override;

  const scene::HandlerTable* handlers() const override;
};
