#include "effects/NumEffect.h"

#include "scene/system/Log.h"
#include "text/GameScoreScript.h"

void NumEffect::init(GameScoreScript* target, int tScore, const scene::ParamsPtr& /*Value*/) {
  Target = target;
  score = tScore;
}

void NumEffect::ShowScore() {
  GameScoreScript* t = Target.get();
  if (!t || t->destroying()) {
    scene::Log::warn(Name, "====display gone, ", score, " not shown");
    return;
  }
  t->setNumber(score);
}
