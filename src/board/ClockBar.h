#pragma once

#include <string>

#include "display/BaseSprite.h"
#include "scene/core/Object.h"

class GameScoreScript;
class ModeClock;
namespace scene {
class Node;
}

// The timed game's clock where a level shows its brick progress: a bar as long as the share of
// the full minute left (it shrinks and grows with the clock), a marker on its end and the whole
// seconds left.
class ClockBar : public BaseSprite {
 public:
  // Engine units the bar spans at full scale; its pivot is its left end.
  static constexpr float BAR_LENGTH = 4.5f;

  scene::Ref<scene::Node> ProgressMask;
  scene::Ref<scene::Node> PerTipObject;
  scene::Ref<GameScoreScript> SecondsNum;
  // "Time" is written on Caption with this font when the bar starts.
  std::string UFont_link;
  scene::Ref<scene::Node> Caption;

  void init(const ModeClock& clock);
  void show(const ModeClock& clock);
  int shownSeconds() const { return shown_; }

 private:
  int shown_ = -1;
};
