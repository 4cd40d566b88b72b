#pragma once

#include <string_view>

#include "scene/core/Easing.h"

// The easing curves tweens follow, one static function per curve name. Every curve but
// `punch` maps progress `value` (normally 0..1, not clamped unless noted) to a value between
// start and end; single-precision arithmetic throughout, like the tween facility.
class BaseEase {
 public:
  static float linear(float start, float end, float value);  // value clamped to 0..1
  static float clerp(float start, float end, float value);   // degrees, shorter way round
  static float spring(float start, float end, float value);  // value clamped to 0..1

  static float easeInQuad(float start, float end, float value);
  static float easeOutQuad(float start, float end, float value);
  static float easeInOutQuad(float start, float end, float value);
  static float easeInCubic(float start, float end, float value);
  static float easeOutCubic(float start, float end, float value);
  static float easeInOutCubic(float start, float end, float value);
  static float easeInQuart(float start, float end, float value);
  static float easeOutQuart(float start, float end, float value);
  static float easeInOutQuart(float start, float end, float value);
  static float easeInQuint(float start, float end, float value);
  static float easeOutQuint(float start, float end, float value);
  static float easeInOutQuint(float start, float end, float value);
  static float easeInSine(float start, float end, float value);
  static float easeOutSine(float start, float end, float value);
  static float easeInOutSine(float start, float end, float value);
  static float easeInExpo(float start, float end, float value);  // g(0) is 2^-10, not 0
  static float easeOutExpo(float start, float end, float value);
  static float easeInOutExpo(float start, float end, float value);
  static float easeInCirc(float start, float end, float value);
  static float easeOutCirc(float start, float end, float value);
  static float easeInOutCirc(float start, float end, float value);
  static float easeInBounce(float start, float end, float value);
  static float easeOutBounce(float start, float end, float value);
  static float easeInOutBounce(float start, float end, float value);
  static float easeInBack(float start, float end, float value);
  static float easeOutBack(float start, float end, float value);
  static float easeInOutBack(float start, float end, float value);
  static float easeInElastic(float start, float end, float value);
  static float easeOutElastic(float start, float end, float value);
  static float easeInOutElastic(float start, float end, float value);

  // A decaying wobble around 0 (used for shakes), 0 at exactly value 0 and 1.
  static float punch(float amplitude, float value);
};

// Name → curve lookup for the tween facility. Knows every curve above except `punch`,
// whose signature differs.
class BaseEaseCatalog : public scene::EaseCatalog {
 public:
  scene::EaseFn find(std::string_view name) const override;
  static const BaseEaseCatalog& instance();
};
