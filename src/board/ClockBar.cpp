#include "board/ClockBar.h"

#include <algorithm>

#include "board/ModeClock.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "text/GameScoreScript.h"
#include "text/UFont.h"

void ClockBar::init(const ModeClock& clock) {
  if (GameScoreScript* num = SecondsNum.get()) num->init();
  scene::Node* on = Caption.get();
  scene::Node* n = on && !UFont_link.empty() ? world().instantiate(UFont_link, on) : nullptr;
  if (UFont* font = n ? n->getComponent<UFont>() : nullptr) {
    font->init(0, "Time", "GroundLayer", 3);
  } else {
    scene::Log::warn("ClockBar===no caption font===", UFont_link);
    if (n) n->destroy();
  }
  shown_ = -1;
  show(clock);
}

void ClockBar::show(const ModeClock& clock) {
  const float s = std::clamp(clock.fraction(), 0.0f, 1.0f);
  if (scene::Node* mask = ProgressMask.get()) {
    mask->setLocalScale({s, 1, 1});
    if (scene::Node* tip = PerTipObject.get()) {
      const scene::Vec3 at = tip->position();
      tip->setPosition({mask->position().x + s * BAR_LENGTH, at.y, at.z});
    }
  }
  const int seconds = clock.shownSeconds();
  if (seconds == shown_) return;
  shown_ = seconds;
  if (GameScoreScript* num = SecondsNum.get()) num->setNumber(seconds);
}
