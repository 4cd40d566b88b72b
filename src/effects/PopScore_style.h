#pragma once

#include "display/BaseSprite.h"
#include "scene/core/Object.h"

class GameScoreScript;

// The points pop-up: scales in, drifts upward while slowing down, flickers, scales out and
// destroys itself.
class PopScore_style : public BaseSprite {
 public:
  scene::Ref<GameScoreScript> Txt;
  int frame = 0;
  float yJian = 0.015f;
  float Jian_add = 0.0004f;
  float y1 = 0;

  void init(int score);
  void ScoreShow();
  void updateFrame();
  void Dispose();
  // Draws of the engine's random source the flicker is still to make.
  int drawsLeft() const;

  const scene::HandlerTable* handlers() const override;
};
