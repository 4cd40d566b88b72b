#pragma once

#include <string>
#include <vector>

#include "scene/core/Object.h"

class BombExplosion;
class FieldShaker;
class Laser;
class PageInterface;
namespace scene {
class Node;
}

// How the board page makes its effects: the page keeps the links and the shaker list and
// forwards its own addShaker, releaseShaker, addBombatPos and addParts here. Every maker
// returns null (logged) when its template cannot be made.
struct BoardEffects {
  // A laser from Laser_link under the page over scaleNum squares, starting at the design
  // centre (xx, yy) of the first one; Type is Laser::LaserH or Laser::LaserV.
  static Laser* addLaser(scene::Node& page, const std::string& Laser_link, int Type, float xx,
                         float yy, int scaleNum);

  // A shaker from Shaker_link under ShakerParent, shaking the controller's camera, kept in
  // m_shakers until it comes back through releaseShaker.
  static FieldShaker* addShaker(PageInterface& page, const std::string& Shaker_link,
                                scene::Node* ShakerParent,
                                std::vector<scene::Ref<FieldShaker>>& m_shakers);
  // Takes a finished shaker out of the list and disposes it; a shaker not in the list is left
  // alone. Gone entries are dropped on the way.
  static void releaseShaker(std::vector<scene::Ref<FieldShaker>>* m_shakers,
                            FieldShaker* Tmp_FShaker);

  // A blast from BombExplosion_Link under the page at engine position (xx, yy), on "Effect".
  static BombExplosion* addBombatPos(scene::Node& page, const std::string& BombExplosion_Link,
                                     float xx, float yy);

  // No particles are shown.
  static void addParts(float /*xx*/, float /*yy*/, int /*Type*/) {}
};
