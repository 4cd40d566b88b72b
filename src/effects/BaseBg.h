#pragma once

#include "display/Sprite.h"

// A simple animation for a display object: one hop up and back (type 1) or an endless size
// pulse (type 3).
class BaseBg : public Sprite {
 public:
  int Anim_Type = 1;
  bool isAnim = false;
  float Source_Loc_Y = 0;
  float Source_Loc_Scale = 1;
  float UpDis = 0.12f;
  float UpTime = 0.15f;
  float DownTime = 0.8f;
  float ScaleBig = 0.05f;
  float ScaleSmall = 0.22f;
  float BigTime = 0.2f;
  float SmallTime = 0.5f;
  int Move_Direct = 0;
  float tmp_time = 0;

  void runAnim(int type);
  void StopAnim();
  void UpdateAnimhandle();
  void MoveUpAndDown();
  void ScaleAnim();
  void Dispose();
  void PauseEffect() {}
  void ResumeEffect() {}

  const scene::HandlerTable* handlers() const override;
  // The hop and the pulse move and size the display object and nothing else.
  bool animatesOnly() const override { return isAnim; }

 private:
  float phaseTime();
};
