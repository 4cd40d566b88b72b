#pragma once

#include "display/Sprite.h"

// The player marker on the level map.
class LevelIcon : public Sprite {
 public:
  void SetLightGone(bool flag) { (void)flag; }
  void Dispose() { Sprite::Dispose(); }
};
