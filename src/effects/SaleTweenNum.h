#pragma once

#include "effects/NumEffect.h"

// Shows the new value at once and pulses the display's size: up by half in SaledoTime, back in
// SaledoTime.
class SaleTweenNum : public NumEffect {
 public:
  SaleTweenNum() {
    Name = "SaleTweenNum";
    DalayTime = 0.01f;
  }

  float SaledoTime = 0.3f;
  float SaleCurTime = 0;
  bool DoBack = false;

  void init(GameScoreScript* target, int tScore, const scene::ParamsPtr& Value);
  void reInit() { score = 0; }
  // Value: "Score", the new value.
  void Change(const scene::ParamsPtr& Value);
  void UpdateTween();
  static float linear(float start, float end, float value);

  const scene::HandlerTable* handlers() const override;
};
