#include "effects/BaseBg.h"

#include "effects/BaseSpriteAnim.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"

void BaseBg::runAnim(int type) {
  if (type != 1 && type != 3) return;
  DalayTime = 0.008f;
  // Must come before Anim_Type changes, because StopAnim restores whatever the old type moved; the
  // resting values below are then read from a restored node.
  StopAnim();
  Anim_Type = type;
  if (type == 1) Source_Loc_Y = node().localPosition().y;
  if (type == 3) Source_Loc_Scale = node().localScale().x;
  isAnim = true;
  tmp_time = static_cast<float>(world().time());
  onEnterFrame("UpdateAnimhandle");
}

void BaseBg::StopAnim() {
  if (!isAnim) return;
  isAnim = false;
  Move_Direct = 0;
  tmp_time = 0;
  if (Anim_Type == 3) {
    node().setLocalScale({Source_Loc_Scale, Source_Loc_Scale, 0});
  } else if (Anim_Type == 1) {
    const scene::Vec3 p = node().localPosition();
    node().setLocalPosition({p.x, Source_Loc_Y, 0});
  }
  RemoveEnterFrame();
}

void BaseBg::UpdateAnimhandle() {
  if (Anim_Type == 1) MoveUpAndDown();
  if (Anim_Type == 3) ScaleAnim();
}

float BaseBg::phaseTime() {
  const float now = static_cast<float>(world().time());
  // A zero tmp_time means the phase clock is unset: it is set now, and -1 tells the caller to skip
  // this tick.
  if (tmp_time == 0) {
    tmp_time = now;
    return -1;
  }
  return now - tmp_time;
}

void BaseBg::MoveUpAndDown() {
  const float t = phaseTime();
  if (t < 0) return;
  // Only the hop: up and back, then the animation ends itself.
  const BaseSpriteAnim::Step s =
      BaseSpriteAnim::cycle(Move_Direct, tmp_time, t, UpTime, DownTime, UpDis, 0, Source_Loc_Y);
  if (s.set) {
    const scene::Vec3 p = node().localPosition();
    node().setLocalPosition({p.x, s.value, 0});
  }
  if (Move_Direct == 2) StopAnim();
}

void BaseBg::ScaleAnim() {
  const float t = phaseTime();
  if (t < 0) return;
  const BaseSpriteAnim::Step s = BaseSpriteAnim::cycle(Move_Direct, tmp_time, t, BigTime, SmallTime,
                                                       ScaleBig, ScaleSmall, Source_Loc_Scale);
  if (s.set) node().setLocalScale({s.value, s.value, 0});
}

void BaseBg::Dispose() {
  RemoveEnterFrame();
  Sprite::Dispose();
}

const scene::HandlerTable* BaseBg::handlers() const {
  // The name must match the string runAnim passes to onEnterFrame.
  static const scene::HandlerTable table(
      nullptr, {scene::handler<&BaseBg::UpdateAnimhandle>("UpdateAnimhandle")});
  return &table;
}
