#pragma once

#include <array>
#include <string>

#include "display/Sprite.h"
#include "scene/core/Object.h"

class PageInterface;
namespace scene {
class Node;
}

// The brick under one square. Its look follows the hits it still needs: a plain square, a
// one-hit or a two-hit brick.
class Back : public Sprite {
 public:
  static constexpr int EMPTY = -1;
  static constexpr int ORDINARY = 0;
  static constexpr int DET1 = 1;
  static constexpr int DET2 = 2;

  scene::Ref<PageInterface> Game;
  std::array<std::string, 3> Back_link;
  scene::Ref<scene::Node> BackObject;
  int _m_dets_number = -2;

  int m_dets_number() const { return _m_dets_number; }
  // A new value of 0 or more shows a fresh look for it; the same value again does nothing.
  void setM_dets_number(int value);

  void init(int det, float xx, float yy);
  // One hit: true when the brick still needed one.
  bool detonate();
  void Dispose();
};
