#pragma once

#include <array>
#include <string>

#include "display/Sprite.h"
#include "scene/core/Object.h"

class MovieAnim;

// The beam along the row or column a line or cross bomb clears: a looping 16-frame sheet
// stretched over the covered squares, shown once through and then gone.
class Laser : public Sprite {
 public:
  static constexpr int LaserH = 0;
  static constexpr int LaserV = 1;
  static constexpr int kFrames = 16;

  // Sheet templates by direction: LaserH, LaserV.
  std::array<std::string, 2> Movie_link;
  scene::Ref<MovieAnim> AnimObject;

  // (xx, yy): design centre of the first covered square; scaleNum: how many squares.
  // A bad direction, span or sheet is logged and the laser removes itself.
  void init(int Type, float xx, float yy, int scaleNum);
  void enterframe();
  void Dispose();

  const scene::HandlerTable* handlers() const override;
};
