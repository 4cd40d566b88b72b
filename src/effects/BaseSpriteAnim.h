#pragma once

#include "display/BaseSprite.h"
#include "scene/core/Params.h"

// An idle animation for a display object: bobbing up and down (type 1), pulsing in size
// (type 3) or shaking at random intervals (type 4), with a rest between cycles and a pause that
// takes effect at the end of the cycle.
class BaseSpriteAnim : public BaseSprite {
 public:
  static inline int Base_Id = 0;
  // Naming starts again, as in a new run.
  static void ResetForTests() { Base_Id = 0; }
  int Anim_Type = 1;
  float Source_Loc_Y = 0;
  float Source_Loc_X = 0;
  float Source_Loc_Scale = 1;
  float S_UpDis = 0, S_DownDis = 0;
  float UpDis = 0.08f, DownDis = 0.08f;
  float UpTime = 0.8f, DownTime = 0.8f;
  float ScaleBig = 0.1f, ScaleSmall = 0.08f;
  float BigTime = 0.4f, SmallTime = 0.3f;
  int RanPos = 0;
  int Move_Direct = 0;
  float tmp_time = 0;
  float StartDelay = 0;
  float CenterPaused = 0;
  bool isPause = false;
  bool RealPause = false;

  void init(const scene::ParamsPtr& Para);
  void UpdateAnimhandle();
  void MoveUpAndDown();
  void ScaleAnim();
  void ShakeHandle();
  void PauseAnim() { isPause = true; }
  void ResumeAnim();
  void PauseEffect() {}
  void ResumeEffect() {}

  const scene::HandlerTable* handlers() const override;

  // One tick of the four phases (up, back, down, back) around centre. Returns the value to set,
  // or nothing on a tick that ends a phase; `cycleDone` is set when phase 3 ended.
  struct Step {
    bool set = false;
    float value = 0;
    bool cycleDone = false;
  };
  static Step cycle(int& phase, float& tmp_time, float t, float upTime, float downTime, float up,
                    float down, float centre);

 private:
  // Common timing of the bob and the pulse: the time into the phase, or a negative value on a
  // tick that only records the clock or waits.
  float phaseTime();
  void endOfCycle();
};
