#pragma once

#include <string>

#include "effects/NumEffect.h"
#include "scene/core/Routine.h"

// Counts the shown value up step by step until the pending amount is used up.
class ChangeTweenNum : public NumEffect {
 public:
  ChangeTweenNum() { Name = "ChangeTweenNum"; }

  int AddScore = 0;
  std::string Callback;
  scene::ObjectRef CallbackTarget;
  int tmp_add = 5;
  float delay = 0;

  void init(GameScoreScript* target, int tScore, const scene::ParamsPtr& Value);
  void reInit(int initScore);
  // Value: "Score" (the amount to add), "add" (the requested step, 0 for 5), optional "delay".
  void Change(const scene::ParamsPtr& Value);
  void ScoreAddScore();
  void Dispose();

  const scene::HandlerTable* handlers() const override;

 private:
  scene::Routine StartLater(float seconds);
  void cancelDelayedStart();
  scene::RoutineId delayed_ = 0;
};
