#include "effects/PopScore_style.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "text/GameScoreScript.h"

void PopScore_style::init(int score) {
  if (GameScoreScript* txt = Txt.get()) {
    txt->init();
    txt->setNumber(score);
  } else {
    scene::Log::warn("PopScore_style====no number display, ", score, " not shown");
  }
  y1 = node().position().y;
  DalayTime = 0.05f;
  scene::TweenOptions o;
  o.time = 0.3f;
  o.ease = "easeOutBack";
  o.onComplete = {scene::ObjectRef(this), "ScoreShow", nullptr};
  world().tweens().scaleFrom(node(), {0, 0, 0}, o);
}

void PopScore_style::ScoreShow() {
  onEnterFrame("updateFrame");
}

void PopScore_style::updateFrame() {
  // The speed drops before it is used, so the rise per tick goes from 0.0146 down to 0.0102 at
  // frame 12, about 0.149 in total.
  yJian -= Jian_add;
  y1 += yJian;
  const scene::Vec3 p = node().position();
  node().setPosition({p.x, y1, p.z});
  frame += 1;
  if (frame >= 9 && frame <= 11) {
    scene::Random& r = world().random();
    // Scale varies from 0.90 to 1.05 and alpha from 0.90 to 1.00.
    const float s = 0.95f + r.range(-0.05f, 0.1f);
    setAlpha(0.95f + r.range(-0.05f, 0.05f));
    node().setLocalScale({s, s, s});
  } else if (frame == 12) {
    // Ends the drift, so that just the scale-out remains.
    RemoveEnterFrame();
    scene::TweenOptions o;
    o.time = 0.3f;
    o.ease = "easeInBack";
    o.onComplete = {scene::ObjectRef(this), "Dispose", nullptr};
    world().tweens().scaleTo(node(), {0, 0, 0}, o);
  }
}

int PopScore_style::drawsLeft() const {
  if (destroying()) return 0;
  // Two draws in each of frames 9 to 11, the frame counted up before it is looked at.
  int left = 0;
  for (int f = 9; f <= 11; ++f)
    if (f > frame) left += 2;
  return left;
}

void PopScore_style::Dispose() {
  BaseSprite::Dispose();
}

const scene::HandlerTable* PopScore_style::handlers() const {
  static const scene::HandlerTable table(
      nullptr, {scene::handler<&PopScore_style::ScoreShow>("ScoreShow"),
                scene::handler<&PopScore_style::updateFrame>("updateFrame"),
                scene::handler<&PopScore_style::Dispose>("Dispose")});
  return &table;
}
