#pragma once

#include "display/BaseSprite.h"
#include "scene/core/Object.h"

class GameScoreScript;
namespace scene {
class Node;
}

// The brick progress: a bar that grows towards the fraction of hits made, a marker riding on
// its end and the percentage.
class ProgressBar : public BaseSprite {
 public:
  // Engine units the bar spans at full scale; its pivot is its left end.
  static constexpr float BAR_LENGTH = 4.5f;

  scene::Ref<scene::Node> PerTipObject;
  scene::Ref<GameScoreScript> PerNum;
  float m_current_level_progress = 0;
  scene::Ref<scene::Node> ProgressMask;

  void init();
  void setProgress(float P);
  // Closes a tenth of the gap to the target each call; the bar only grows.
  void enterframe();
  // Asleep once a step would change nothing: at its target, or closer than a step can close.
  double nextWake() const override;

  const scene::HandlerTable* handlers() const override;
};
