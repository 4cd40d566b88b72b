#include "effects/ChangeTweenNum.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void ChangeTweenNum::init(GameScoreScript* target, int tScore, const scene::ParamsPtr& Value) {
  NumEffect::init(target, tScore, Value);
  Callback = Value ? Value->getString("Callback") : std::string();
  CallbackTarget = Value ? Value->getRef("CallbackTarget") : scene::ObjectRef();
  AddScore = 0;
  ShowScore();
}

void ChangeTweenNum::reInit(int initScore) {
  score = initScore;
  AddScore = 0;
  tmp_add = 5;
  ShowScore();
}

void ChangeTweenNum::Change(const scene::ParamsPtr& Value) {
  const int amount = Value ? Value->getInt("Score") : 0;
  int step = Value ? Value->getInt("add") : 0;
  if (step == 0) step = 5;
  tmp_add = step;
  AddScore += amount;

  float interval = 0.2f;
  // The pace follows the whole pending amount, leftovers included. With "add" 5, a pending 50 runs
  // as 15, 15, 15, 5, and a pending 200 as six steps of 30 and one of 20.
  if (AddScore >= 30 && AddScore <= 99) {
    interval = 0.02f;
    if (step <= 14) tmp_add = 15;
  } else if (AddScore >= 100) {
    interval = 0.01f;
    if (AddScore > 150 && step <= 29) tmp_add = 30;
  }
  DalayTime = interval;

  // Counting stops during a delay, and a start still waiting is cancelled below so that two never
  // overlap. Without "delay" in Value, the previous delay applies again.
  RemoveEnterFrame();
  if (Value && Value->has("delay")) delay = Value->getFloat("delay");
  if (delay > 0) {
    cancelDelayedStart();
    delayed_ = world().routines().start(*this, StartLater(delay));
  } else {
    cancelDelayedStart();
    onEnterFrame("ScoreAddScore");
  }
}

scene::Routine ChangeTweenNum::StartLater(float seconds) {
  co_await scene::WaitSeconds{seconds};
  delayed_ = 0;
  onEnterFrame("ScoreAddScore");
}

void ChangeTweenNum::cancelDelayedStart() {
  if (delayed_ != 0) world().routines().stop(delayed_);
  delayed_ = 0;
}

void ChangeTweenNum::ScoreAddScore() {
  if (AddScore >= 1) {
    const int step = AddScore >= tmp_add ? tmp_add : AddScore;
    score += step;
    AddScore -= step;
    ShowScore();
    return;
  }
  // Reached one tick after the last step. The handler is removed before the callback, so a Change
  // made from there keeps its new one.
  RemoveEnterFrame();
  AddScore = 0;
  if (Callback.empty()) return;
  scene::Object* target = CallbackTarget.get();
  if (!target || target->destroying()) {
    scene::Log::warn("ChangeTweenNum====callback '", Callback, "' skipped: its target is gone");
    return;
  }
  // Copy: the callback may dispose of this tween.
  const std::string name = Callback;
  target->ownerNode()->call(name);
}

void ChangeTweenNum::Dispose() {
  cancelDelayedStart();
  Callback.clear();
  CallbackTarget.reset();
  NumEffect::Dispose();
}

const scene::HandlerTable* ChangeTweenNum::handlers() const {
  static const scene::HandlerTable table(
      nullptr, {scene::handler<&ChangeTweenNum::ScoreAddScore>("ScoreAddScore")});
  return &table;
}
