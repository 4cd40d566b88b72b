#include "effects/BaseSpriteAnim.h"

#include <algorithm>
#include <string>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void BaseSpriteAnim::init(const scene::ParamsPtr& Para) {
  node().setName("BaseSprite" + std::to_string(Base_Id));
  ++Base_Id;
  if (!Para || !Para->number("Type")) {
    scene::Log::warn("BaseSpriteAnim====no Type, no animation====", node().name());
    return;
  }
  const scene::Params& p = *Para;
  Anim_Type = p.getInt("Type");
  // Other types register no handler, so the object stays still.
  if (Anim_Type != 1 && Anim_Type != 3 && Anim_Type != 4) return;
  StartDelay = p.getFloat("StartDelay", StartDelay);
  CenterPaused = p.getFloat("CenterPaused", CenterPaused);
  if (Anim_Type == 1) {
    RanPos = p.getInt("RanPos", RanPos);
    UpDis = p.getFloat("UpDis", UpDis);
    DownDis = p.getFloat("DownDis", DownDis);
    UpTime = p.getFloat("UpTime", UpTime);
    DownTime = p.getFloat("DownTime", DownTime);
    // Keeps the configured distances, because endOfCycle overwrites UpDis and DownDis and would
    // otherwise drift away from them.
    if (RanPos == 1) {
      S_UpDis = UpDis;
      S_DownDis = DownDis;
    }
  } else if (Anim_Type == 3) {
    ScaleBig = p.getFloat("ScaleBig", ScaleBig);
    ScaleSmall = p.getFloat("ScaleSmall", ScaleSmall);
    BigTime = p.getFloat("BigTime", BigTime);
    SmallTime = p.getFloat("SmallTime", SmallTime);
  }
  // The key's presence is enough, whatever its value; the animation then waits for ResumeAnim.
  if (p.has("Pause")) isPause = RealPause = PauseRuning = true;
  if (Anim_Type == 1) Source_Loc_Y = node().localPosition().y;
  if (Anim_Type == 3) Source_Loc_Scale = node().localScale().x;
  tmp_time = static_cast<float>(world().time());
  onEnterFrame("UpdateAnimhandle");
}

void BaseSpriteAnim::UpdateAnimhandle() {
  switch (Anim_Type) {
    case 1:
      MoveUpAndDown();
      break;
    case 3:
      ScaleAnim();
      break;
    case 4:
      ShakeHandle();
      break;
    default:
      break;
  }
}

BaseSpriteAnim::Step BaseSpriteAnim::cycle(int& phase, float& tmp_time, float t, float upTime,
                                           float downTime, float up, float down, float centre) {
  Step s;
  const float duration = phase < 2 ? upTime : downTime;
  // Zeroing tmp_time makes phaseTime record a new start on the next tick, so time past the
  // duration is dropped, not carried over.
  if (t > duration) {
    s.cycleDone = phase == 3;
    phase = (phase + 1) % 4;
    tmp_time = 0;
    return s;
  }
  // With up 0.08 and upTime 0.8, t = 0.4 in phase 0 gives f = 0.5 and centre + 0.04; t = 0.6 in
  // phase 1 gives centre + 0.02. A zero duration counts as complete, avoiding 0 / 0.
  const float f = duration > 0 ? t / duration : 1.0f;
  s.set = true;
  switch (phase) {
    case 0:
      s.value = centre + f * up;
      break;
    case 1:
      s.value = centre + up - f * up;
      break;
    case 2:
      s.value = centre - f * down;
      break;
    default:
      s.value = centre - down + f * down;
      break;
  }
  return s;
}

float BaseSpriteAnim::phaseTime() {
  if (RealPause) return -1;
  const float now = static_cast<float>(world().time());
  if (tmp_time == 0) {
    tmp_time = now;
    return -1;
  }
  const float t = now - tmp_time;
  if (StartDelay > 0) {
    if (t > StartDelay) {
      tmp_time = 0;
      StartDelay = 0;
    }
    return -1;
  }
  return t;
}

void BaseSpriteAnim::endOfCycle() {
  // PauseAnim just sets isPause, so bob and pulse return close to the centre before stopping here.
  if (isPause) {
    RealPause = PauseRuning = true;
    return;
  }
  StartDelay = CenterPaused;
  // With S_UpDis 0.08 the next rise lies between 0.04 and 0.12; changing it between cycles avoids
  // a jump mid-phase.
  if (Anim_Type == 1 && RanPos == 1) {
    scene::Random& r = world().random();
    UpDis = S_UpDis + r.range(-S_UpDis / 2, S_UpDis / 2);
    DownDis = S_DownDis + r.range(-S_DownDis / 2, S_DownDis / 2);
  }
}

void BaseSpriteAnim::MoveUpAndDown() {
  const float t = phaseTime();
  if (t < 0) return;
  const Step s = cycle(Move_Direct, tmp_time, t, UpTime, DownTime, UpDis, DownDis, Source_Loc_Y);
  if (s.set) {
    const scene::Vec3 p = node().localPosition();
    node().setLocalPosition({p.x, s.value, 0});
  }
  if (s.cycleDone) endOfCycle();
}

void BaseSpriteAnim::ScaleAnim() {
  const float t = phaseTime();
  if (t < 0) return;
  const Step s =
      cycle(Move_Direct, tmp_time, t, BigTime, SmallTime, ScaleBig, ScaleSmall, Source_Loc_Scale);
  if (s.set) node().setLocalScale({s.value, s.value, 0});
  if (s.cycleDone) endOfCycle();
}

void BaseSpriteAnim::ShakeHandle() {
  if (RealPause) return;
  if (isPause) RealPause = PauseRuning = true;
  const float now = static_cast<float>(world().time());
  if (tmp_time == 0) {
    tmp_time = now;
    return;
  }
  if (StartDelay > 0) {
    if (now - tmp_time > StartDelay) {
      tmp_time = 0;
      StartDelay = 0;
    }
    return;
  }
  scene::TweenOptions o;
  o.time = 0.2f;
  world().tweens().shakeScale(node(), {0.25f, 0.25f, 0}, o);
  const float h = CenterPaused / 2;
  // CenterPaused 2 gives h = 1 and a wait of 1 to 2 seconds. CenterPaused 0 falls back to 0.3, as
  // a zero wait would shake again on the next tick.
  StartDelay = h + world().random().range(0.0f, h);
  if (StartDelay == 0) StartDelay = 0.3f;
}

void BaseSpriteAnim::ResumeAnim() {
  isPause = false;
  // A pause not yet in force is withdrawn and the cycle runs on; otherwise the animation restarts
  // at phase 0 after a wait.
  if (!RealPause) {
    PauseRuning = false;
    return;
  }
  RealPause = PauseRuning = false;
  Move_Direct = 0;
  tmp_time = 0;
  StartDelay = std::max(StartDelay, CenterPaused);
  if (Anim_Type == 3) StartDelay = std::max(StartDelay, 0.3f);
}

const scene::HandlerTable* BaseSpriteAnim::handlers() const {
  static const scene::HandlerTable table(
      nullptr, {scene::handler<&BaseSpriteAnim::UpdateAnimhandle>("UpdateAnimhandle")});
  return &table;
}
