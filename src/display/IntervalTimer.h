#pragma once

#include <string>

#include "scene/core/Component.h"
#include "scene/core/Node.h"
#include "scene/core/Params.h"

// Calls named handlers on a target after a time (type 3), repeatedly (type 1), or every frame
// for a limited time with the elapsed fraction "Percent" followed by a completion (type 2).
// Runs in the late phase of the frame.
class IntervalTimer : public scene::Component {
 public:
  IntervalTimer() { ++ID; }

  static inline int ID = 0;
  // Counting starts again, as in a new run.
  static void ResetForTests() { ID = 0; }
  bool Running = false;
  bool Pause = false;
  float PauseTimes = 0;
  std::string updateHandle;
  scene::Ref<scene::Node> updatetarget;
  scene::ParamsPtr updatePara;
  float timeValue = 0;
  float LastTime = 0;
  float loopType = 0;
  float DelayTime = 0;
  std::string completeHandle;
  scene::ParamsPtr completePara;

  void StartIntervalLoop(std::string OnUpdate, scene::ParamsPtr OnUpdatePara, scene::Node* Target,
                         float time, float delay);
  void StartIntervalOneTime(std::string OnComplete, scene::ParamsPtr OnCompletePara,
                            scene::Node* Target, float time, float delay);
  void StartIntervalLoopInTimer(std::string OnUpdate, scene::ParamsPtr OnUpdatePara,
                                scene::Node* Target, std::string OnComplete,
                                scene::ParamsPtr OnCompletePara, float Limittime, float delay);
  void ClearInterval();
  void Dispose();
  void PauseTimer();
  void ResumeTimer();
  void UpdateTimeValue(float t);
  void ChangeCompletePara(const std::string& Key, scene::Value value);
  const scene::Value* GetCompleteParavalue(const std::string& Key) const;
  float GetOnTimeLeftTime() const;
  bool isRunning() const { return Running; }

  void lateUpdate() override;
  double nextWake() const override;

 private:
  float now() const;
  void CallBack(const std::string& name, const scene::ParamsPtr& table);
};
