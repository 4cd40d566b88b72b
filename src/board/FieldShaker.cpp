#include "board/FieldShaker.h"

#include "display/HandlerNames.h"
#include "display/Motion.h"
#include "display/ScreenAdaptation.h"
#include "scene/core/Node.h"
#include "scene/system/Log.h"
#include "shell/PageInterface.h"

void FieldShaker::init(ScreenAdaptation* target, PageInterface* game) {
  m_target = target;
  m_game = game;
  m_curr_frame = 1;
  onEnterFrame("enterframe");
}

void FieldShaker::enterframe() {
  const int f = m_curr_frame;
  if (f > TOTAL_FRAMES) {
    RemoveEnterFrame();
    if (PageInterface* game = m_game.get(); game && !game->destroying())
      game->call(pagecall::releaseShaker,
                 scene::makeParams({{std::string(kShakerKey), scene::ObjectRef(this)}}));
    // Nobody took it back: it still must not linger.
    if (!destroying()) Dispose();
    return;
  }
  if (f <= LIM1_FRAME)
    moveTarget(1);
  else if (f <= LIM2_FRAME)
    moveTarget(-1);
  else
    moveTarget(1);
  m_curr_frame += 1;
}

// Moves the camera by the step itself rather than to a stored position, so shakes add up and
// a camera placed by anything else keeps its place.
void FieldShaker::moveTarget(float designDown) {
  // Less motion: the shaker runs its frames as ever, the camera stays.
  if (Motion::reduced) return;
  ScreenAdaptation* t = m_target.get();
  if (!t || t->destroying()) return;
  scene::Node& n = t->node();
  scene::Vec3 p = n.position();
  p.y -= designDown / 100;
  n.setPosition(p);
  t->storeY(t->Y() + designDown);
}

void FieldShaker::Dispose() {
  RemoveEnterFrame();
  m_target.reset();
  m_game.reset();
  BaseSprite::Dispose();
}

const scene::HandlerTable* FieldShaker::handlers() const {
  static const scene::HandlerTable table(nullptr,
                                         {scene::handler<&FieldShaker::enterframe>("enterframe")});
  return &table;
}
