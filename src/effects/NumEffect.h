#pragma once

#include <string>

#include "display/Sprite.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"

class GameScoreScript;

// Base of the number tweens: a small display object under a number display that animates a
// change of its value, with its named per-frame handler as the clock.
class NumEffect : public Sprite {
 public:
  scene::Ref<GameScoreScript> Target;
  int score = 0;
  std::string Name = "NumEffect";

  void reInit() { score = 0; }
  void reInit(int /*initScore*/) {}
  void init(GameScoreScript* target, int tScore, const scene::ParamsPtr& Value);
  void Change(const scene::ParamsPtr& /*Value*/) {}
  void ShowScore();
};
