#include "effects/SaleTweenNum.h"

#include <algorithm>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "text/GameScoreScript.h"

void SaleTweenNum::init(GameScoreScript* target, int tScore, const scene::ParamsPtr& /*Value*/) {
  Target = target;
  score = tScore;
}

void SaleTweenNum::Change(const scene::ParamsPtr& Value) {
  score = Value ? Value->getInt("Score") : 0;
  ShowScore();
  DoBack = false;
  SaleCurTime = 0;
  onEnterFrame("UpdateTween");
}

void SaleTweenNum::UpdateTween() {
  GameScoreScript* display = Target.get();
  if (!display || display->destroying()) {
    scene::Log::warn("SaleTweenNum====display gone, pulse stopped");
    RemoveEnterFrame();
    return;
  }
  const float now = static_cast<float>(world().time());
  if (SaleCurTime == 0) SaleCurTime = now;
  const float elapsed = now - SaleCurTime;
  if (elapsed < SaledoTime) {
    const float p = elapsed / SaledoTime;
    // At 0.06 of 0.3 seconds p is 0.2, giving 1.1 on the way up and 1.4 on the way back.
    const float s = 1 + (DoBack ? linear(0.5f, 0, p) : linear(0, 0.5f, p));
    display->node().setLocalScale({s, s, s});
    return;
  }
  if (!DoBack) {
    SaleCurTime = 0;
    DoBack = true;
    return;
  }
  // The last timed tick usually stops short of full size, so the scale is set to exactly 1,
  // whatever it was before the pulse.
  display->node().setLocalScale({1, 1, 1});
  RemoveEnterFrame();
}

float SaleTweenNum::linear(float start, float end, float value) {
  return start + (end - start) * std::clamp(value, 0.0f, 1.0f);
}

const scene::HandlerTable* SaleTweenNum::handlers() const {
  static const scene::HandlerTable table(
      nullptr, {scene::handler<&SaleTweenNum::UpdateTween>("UpdateTween")});
  return &table;
}
