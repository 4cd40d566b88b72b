#pragma once

#include <string_view>

#include "display/BaseSprite.h"
#include "scene/core/Object.h"

class PageInterface;
class ScreenAdaptation;

// A small vertical shake of the whole view for one exploding gem: the camera goes 3 design
// units down, 5 up and 2 down again, one unit per step, so it ends where it began. Shakes
// running at once add up.
class FieldShaker : public BaseSprite {
 public:
  static constexpr int TOTAL_FRAMES = 10;
  static constexpr int LIM1_FRAME = 3;
  static constexpr int LIM2_FRAME = 8;
  // The table's key for the shaker in the board page's pagecall::releaseShaker.
  static constexpr std::string_view kShakerKey = "shaker";

  scene::Ref<PageInterface> m_game;
  scene::Ref<ScreenAdaptation> m_target;
  int m_curr_frame = 0;

  void init(ScreenAdaptation* target, PageInterface* game);
  void enterframe();
  void Dispose();

  const scene::HandlerTable* handlers() const override;

 private:
  void moveTarget(float designDown);
};
