#include "display/IntervalTimer.h"

#include <algorithm>

#include "scene/core/World.h"
#include "scene/system/Log.h"

float IntervalTimer::now() const {
  return static_cast<float>(world().time());
}

void IntervalTimer::StartIntervalLoop(std::string OnUpdate, scene::ParamsPtr OnUpdatePara,
                                      scene::Node* Target, float time, float delay) {
  updatetarget = Target;
  updatePara = std::move(OnUpdatePara);
  updateHandle = std::move(OnUpdate);
  timeValue = time;
  DelayTime = delay;
  loopType = 1;
  Running = true;
}

void IntervalTimer::StartIntervalOneTime(std::string OnComplete, scene::ParamsPtr OnCompletePara,
                                         scene::Node* Target, float time, float delay) {
  updatetarget = Target;
  updatePara = std::move(OnCompletePara);
  updateHandle = std::move(OnComplete);
  timeValue = time;
  DelayTime = delay;
  loopType = 3;
  Running = true;
}

void IntervalTimer::StartIntervalLoopInTimer(std::string OnUpdate, scene::ParamsPtr OnUpdatePara,
                                             scene::Node* Target, std::string OnComplete,
                                             scene::ParamsPtr OnCompletePara, float Limittime,
                                             float delay) {
  loopType = 2;
  updatetarget = Target;
  // Copied, not moved, because OnUpdatePara may be needed again below as the completion's table.
  updatePara = OnUpdatePara;
  updateHandle = std::move(OnUpdate);
  timeValue = Limittime;
  DelayTime = delay;
  completeHandle = std::move(OnComplete);
  completePara = OnCompletePara ? std::move(OnCompletePara) : std::move(OnUpdatePara);
  Running = true;
}

void IntervalTimer::ClearInterval() {
  Running = false;
  updatePara.reset();
  updateHandle.clear();
  updatetarget.reset();
  completeHandle.clear();
  completePara.reset();
  LastTime = 0;
  loopType = 0;
  DelayTime = 0;
}

void IntervalTimer::Dispose() {
  ClearInterval();
  node().destroy();
}

void IntervalTimer::PauseTimer() {
  if (Running && !Pause) {
    PauseTimes = now();
    Pause = true;
  }
}

void IntervalTimer::ResumeTimer() {
  if (Pause) {
    Pause = false;
    // Moves the start forward by the paused span so that it doesn't count. With a start at 10 and
    // a pause from 12 to 15, LastTime becomes 13 and 2 seconds remain elapsed.
    LastTime += now() - PauseTimes;
  }
}

void IntervalTimer::UpdateTimeValue(float t) {
  if (Running) timeValue = t;
}

void IntervalTimer::ChangeCompletePara(const std::string& Key, scene::Value value) {
  if (!updatePara) {
    scene::Log::warn("ChangeCompletePara: the timer has no table");
    return;
  }
  updatePara->remove(Key);
  updatePara->set(Key, std::move(value));
}

const scene::Value* IntervalTimer::GetCompleteParavalue(const std::string& Key) const {
  return updatePara ? updatePara->find(Key) : nullptr;
}

// With timeValue 5, LastTime 10 and a clock of 12 this gives 3; an overdue timer gives 0.
float IntervalTimer::GetOnTimeLeftTime() const {
  if (!Running) return 0;
  if (LastTime == 0) return timeValue;
  return std::max(0.0f, timeValue - (now() - LastTime));
}

void IntervalTimer::CallBack(const std::string& name, const scene::ParamsPtr& table) {
  if (name.empty()) return;
  // When the target is no longer live, the call goes to the timer's own node.
  scene::Node* target = updatetarget.live() ? updatetarget.get() : &node();
  target->call(name, table);
}

double IntervalTimer::nextWake() const {
  if (!Running || Pause) return kNever;
  if (LastTime == 0) return 0;
  if (DelayTime > 0) return floatDue(LastTime, DelayTime);
  if (loopType == 1.0f || loopType == 3.0f) return floatDue(LastTime, timeValue);
  // Type 2 reports progress every frame, so it asks to be woken at once.
  if (loopType == 2.0f) return 0;
  return kNever;
}

void IntervalTimer::lateUpdate() {
  if (!Running || Pause) return;
  const float t = now();
  if (LastTime == 0) LastTime = t;
  if (DelayTime > 0) {
    if (t - LastTime >= DelayTime) {
      DelayTime = 0;
      // Back to 0 so that the next tick records a fresh start and the delay isn't counted against
      // timeValue.
      LastTime = 0;
    }
    return;
  }
  const float elapsed = t - LastTime;
  if (loopType == 1.0f) {
    if (elapsed >= timeValue) {
      // Set before the call, since a handler that clears the timer resets LastTime and a later
      // write would undo that.
      LastTime = t;
      const std::string handler = updateHandle;
      const scene::ParamsPtr para = updatePara;
      CallBack(handler, para);
    }
  } else if (loopType == 2.0f) {
    if (elapsed >= timeValue) {
      // Cleared before the call so that a restart made by the handler stays in force.
      Running = false;
      // Copies: the handler may restart or clear this timer.
      const std::string handler = completeHandle;
      const scene::ParamsPtr para = completePara;
      CallBack(handler, para);
    } else {
      if (!updatePara) updatePara = scene::makeParams();
      // The fraction stays below 1: 1.5 seconds of 6 give 0.25, and the end is announced only
      // through completeHandle.
      updatePara->set("Percent", elapsed / timeValue);
      const std::string handler = updateHandle;
      const scene::ParamsPtr para = updatePara;
      CallBack(handler, para);
    }
  } else if (loopType == 3.0f) {
    if (elapsed >= timeValue) {
      Running = false;
      const std::string handler = updateHandle;
      const scene::ParamsPtr para = updatePara;
      CallBack(handler, para);
    }
  }
}
