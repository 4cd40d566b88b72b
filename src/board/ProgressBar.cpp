#include "board/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "scene/core/Handlers.h"
#include "scene/core/Node.h"
#include "text/GameScoreScript.h"

void ProgressBar::init() {
  if (GameScoreScript* num = PerNum.get()) num->init();
  if (scene::Node* mask = ProgressMask.get()) mask->setLocalScale({0, 1, 1});
  onEnterFrame("enterframe");
}

void ProgressBar::setProgress(float P) {
  if (P == m_current_level_progress) return;
  m_current_level_progress = P;
  // A nanometre of slack keeps 7 / 9 from reading 78.0000001 and rounding up to 79.
  const int percent =
      std::min(static_cast<int>(std::ceil(static_cast<double>(P) * 100 - 1e-4)), 100);
  if (GameScoreScript* num = PerNum.get()) num->setNumber(percent);
}

void ProgressBar::enterframe() {
  scene::Node* mask = ProgressMask.get();
  if (!mask) return;
  const float g = m_current_level_progress - mask->localScale().x;
  // The bar only grows here; a lower target leaves it where it is.
  if (g <= 0) return;
  // From 0 towards 0.5 the scale goes to 0.05, then 0.095, in ever smaller steps.
  const float s = mask->localScale().x + g * 0.1f;
  mask->setLocalScale({s, 1, 1});
  if (scene::Node* tip = PerTipObject.get()) {
    const scene::Vec3 at = tip->position();
    tip->setPosition({mask->position().x + s * BAR_LENGTH, at.y, 0});
  }
}

double ProgressBar::nextWake() const {
  const double due = BaseSprite::nextWake();
  const scene::Node* mask = ProgressMask.get();
  if (due == kNever || !mask) return kNever;
  const float x = mask->localScale().x;
  const float g = m_current_level_progress - x;
  if (g <= 0) return kNever;
  // Near the target the tenth becomes too small to change the float, so g may stay above 0 for
  // good; comparing the sum lets the bar sleep.
  if (x + g * 0.1f != x) return due;
  // Only the marker may still be off the bar's end.
  const scene::Node* tip = PerTipObject.get();
  if (!tip) return kNever;
  const scene::Vec3 at = tip->position();
  return at.x != mask->position().x + x * BAR_LENGTH || at.z != 0 ? due : kNever;
}

const scene::HandlerTable* ProgressBar::handlers() const {
  static const scene::HandlerTable table(BaseSprite::handlers(),
                                         {scene::handler<&ProgressBar::enterframe>("enterframe")});
  return &table;
}
