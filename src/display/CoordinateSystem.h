#pragma once

#include "scene/core/Math.h"

// The 480 × 800 design screen (origin top-left, y down) against the engine's world (one unit
// = 100 design units, origin at the screen centre, y up).
class CoordinateSystem {
 public:
  static inline float Game_Width = 4.8f;
  static inline float Game_Height = 8.0f;
  static inline float Game_DesignW = 480.0f;
  static inline float Game_DesignH = 800.0f;
  static inline float Clip_width = 480.0f;
  static inline float Clip_height = 800.0f;

  static float FlashXToWorldX(float x) { return x - Game_DesignW * 0.5f; }
  static float FlashYToWorldY(float y) { return Game_DesignH * 0.5f - y; }
  static float WorldXToFlashX(float x) { return Game_DesignW * 0.5f + x; }
  static float WorldYToFlashY(float y) { return Game_DesignH * 0.5f - y; }
  static scene::Vec3 WorldToFlash(scene::Vec3 p) {
    return {WorldXToFlashX(p.x * 100), WorldYToFlashY(p.y * 100), p.z};
  }
  static float getRealPos(float v) { return v / 100; }
  static float RotationFlashToWorld(float r) { return -r; }
  static void Reinit(float clipW, float clipH) {
    Clip_width = clipW;
    Clip_height = clipH;
  }
  // Back to the unclipped design screen.
  static void ResetForTests() {
    Game_Width = 4.8f;
    Game_Height = 8.0f;
    Game_DesignW = 480.0f;
    Game_DesignH = 800.0f;
    Reinit(480.0f, 800.0f);
  }
};
