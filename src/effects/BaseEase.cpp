/*
 * Supplies easing curves and a lookup from a curve's name to its function. A curve turns value,
 * normally running from 0 to 1, into a point between start and end, mostly by computing a fraction
 * and passing it to along. Only linear and spring clamp value; the others follow their formula
 * outside that range too. The back, elastic and spring curves can pass beyond start or end on the
 * way. BaseEaseCatalog::find searches the sorted kCurves table, which leaves out punch because its
 * parameters differ.
 */
#include "effects/BaseEase.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Elastic period 0.3 and its quarter-period phase.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPhase = 0.075f;
// This is 2.75 squared, so the first arc of easeOutBounce, kBounce * value * value, reaches
// exactly 1 at value 1 / 2.75.
constexpr float kBounce = 7.5625f;

// Most curves are start + d * g(value).
float along(float start, float end, float g) {
  return start + (end - start) * g;
}

float pow2(float x) {
  return std::exp2(x);
}

// At w = 0 the phase makes this -1. That is what lets easeInElastic arrive at end and the two
// halves of easeInOutElastic meet midway.
float elasticWave(float w) {
  return std::sin((w - kElasticPhase) * (2.0f * kPi) / kElasticPeriod);
}

}  // namespace

float BaseEase::linear(float start, float end, float value) {
  return along(start, end, std::clamp(value, 0.0f, 1.0f));
}

// Interpolates angles in degrees the short way round. From 350 to 10, d is -340, so the path
// covers +20 and value 0.5 gives 360. The result isn't wrapped back into 0 to 360. A difference of
// exactly 180 either way takes the plain path.
float BaseEase::clerp(float start, float end, float value) {
  const float d = end - start;
  if (d < -180.0f) return start + (360.0f - start + end) * value;
  if (d > 180.0f) return start - (360.0f - end + start) * value;
  return start + d * value;
}

float BaseEase::spring(float start, float end, float value) {
  const float v = std::clamp(value, 0.0f, 1.0f);
  // The wobble fades to 0 as v reaches 1, where the last factor below is also 1, so the curve
  // finishes on end.
  const float wobble = std::sin(v * kPi * (0.2f + 2.5f * v * v * v)) * std::pow(1.0f - v, 2.2f);
  return along(start, end, (wobble + v) * (1.0f + 1.2f * (1.0f - v)));
}

float BaseEase::easeInQuad(float start, float end, float value) {
  return along(start, end, value * value);
}

float BaseEase::easeOutQuad(float start, float end, float value) {
  return along(start, end, -value * (value - 2.0f));
}

// The in-out curves double value and use one formula per half, each covering half the distance.
// Here both halves give 0.5 at the middle, and value 0.75 gives 0.875.
float BaseEase::easeInOutQuad(float start, float end, float value) {
  const float u = 2.0f * value;
  if (u < 1.0f) return along(start, end, u * u / 2.0f);
  return along(start, end, -((u - 1.0f) * (u - 3.0f) - 1.0f) / 2.0f);
}

float BaseEase::easeInCubic(float start, float end, float value) {
  return along(start, end, value * value * value);
}

float BaseEase::easeOutCubic(float start, float end, float value) {
  // Shifting by 1 makes w run from -1 to 0, so the curve is fast first and slow at the end: value
  // 0.5 gives 0.875.
  const float w = value - 1.0f;
  return along(start, end, w * w * w + 1.0f);
}

float BaseEase::easeInOutCubic(float start, float end, float value) {
  const float u = 2.0f * value;
  if (u < 1.0f) return along(start, end, u * u * u / 2.0f);
  const float w = u - 2.0f;
  return along(start, end, (w * w * w + 2.0f) / 2.0f);
}

float BaseEase::easeInQuart(float start, float end, float value) {
  return along(start, end, value * value * value * value);
}

float BaseEase::easeOutQuart(float start, float end, float value) {
  const float w = value - 1.0f;
  // An even power loses the sign of w, so it is subtracted from 1, where the cubic and quintic
  // forms add theirs.
  return along(start, end, -(w * w * w * w - 1.0f));
}

float BaseEase::easeInOutQuart(float start, float end, float value) {
  const float u = 2.0f * value;
  if (u < 1.0f) return along(start, end, u * u * u * u / 2.0f);
  const float w = u - 2.0f;
  return along(start, end, -(w * w * w * w - 2.0f) / 2.0f);
}

float BaseEase::easeInQuint(float start, float end, float value) {
  return along(start, end, value * value * value * value * value);
}

float BaseEase::easeOutQuint(float start, float end, float value) {
  const float w = value - 1.0f;
  return along(start, end, w * w * w * w * w + 1.0f);
}

float BaseEase::easeInOutQuint(float start, float end, float value) {
  const float u = 2.0f * value;
  if (u < 1.0f) return along(start, end, u * u * u * u * u / 2.0f);
  const float w = u - 2.0f;
  return along(start, end, (w * w * w * w * w + 2.0f) / 2.0f);
}

float BaseEase::easeInSine(float start, float end, float value) {
  return along(start, end, 1.0f - std::cos(value * (kPi / 2.0f)));
}

float BaseEase::easeOutSine(float start, float end, float value) {
  return along(start, end, std::sin(value * (kPi / 2.0f)));
}

float BaseEase::easeInOutSine(float start, float end, float value) {
  return along(start, end, -(std::cos(kPi * value) - 1.0f) / 2.0f);
}

// Starts at 2^-10 of the distance, about 0.001, not exactly at start; value 1 gives end.
float BaseEase::easeInExpo(float start, float end, float value) {
  return along(start, end, pow2(10.0f * (value - 1.0f)));
}

float BaseEase::easeOutExpo(float start, float end, float value) {
  return along(start, end, 1.0f - pow2(-10.0f * value));
}

float BaseEase::easeInOutExpo(float start, float end, float value) {
  const float u = 2.0f * value;
  if (u < 1.0f) return along(start, end, pow2(10.0f * (u - 1.0f)) / 2.0f);
  return along(start, end, (2.0f - pow2(-10.0f * (u - 1.0f))) / 2.0f);
}

// Needs value within -1 to 1, or the square root of a negative number gives NaN. Value 0.6 gives a
// fraction of 0.2.
float BaseEase::easeInCirc(float start, float end, float value) {
  return along(start, end, -(std::sqrt(1.0f - value * value) - 1.0f));
}

float BaseEase::easeOutCirc(float start, float end, float value) {
  const float w = value - 1.0f;
  return along(start, end, std::sqrt(1.0f - w * w));
}

float BaseEase::easeInOutCirc(float start, float end, float value) {
  const float u = 2.0f * value;
  if (u < 1.0f) return along(start, end, -(std::sqrt(1.0f - u * u) - 1.0f) / 2.0f);
  const float w = u - 2.0f;
  return along(start, end, (std::sqrt(1.0f - w * w) + 1.0f) / 2.0f);
}

// Plays easeOutBounce backwards and upside down. The inner call runs from 0 to d, so start is
// added only once.
float BaseEase::easeInBounce(float start, float end, float value) {
  const float d = end - start;
  return d - easeOutBounce(0.0f, d, 1.0f - value) + start;
}

// Four parabolas of equal curvature, each centred on its own w = 0 and lifted so that neighbours
// meet at 1. The low points rise from 0.75 to 0.9375 to 0.984375. Value 0.5 falls in the second
// arc and gives about 0.766.
float BaseEase::easeOutBounce(float start, float end, float value) {
  float g = 0.0f;
  if (value < 1.0f / 2.75f) {
    g = kBounce * value * value;
  } else if (value < 2.0f / 2.75f) {
    const float w = value - 1.5f / 2.75f;
    g = kBounce * w * w + 0.75f;
  } else if (static_cast<double>(value) < 2.5 / 2.75) {
    // This bound has always been compared in double precision; keep it so values just
    // below 2.5/2.75 land in the same branch.
    const float w = value - 2.25f / 2.75f;
    g = kBounce * w * w + 0.9375f;
  } else {
    const float w = value - 2.625f / 2.75f;
    g = kBounce * w * w + 0.984375f;
  }
  return along(start, end, g);
}

float BaseEase::easeInOutBounce(float start, float end, float value) {
  const float d = end - start;
  const float u = 2.0f * value;
  if (value < 0.5f) return (d - easeOutBounce(0.0f, d, 1.0f - u)) * 0.5f + start;
  return easeOutBounce(0.0f, d, u - 1.0f) * 0.5f + d * 0.5f + start;
}

float BaseEase::easeInBack(float start, float end, float value) {
  // The two constants differ by 1, so value 1 lands on end. Early on the bracket is negative and
  // the curve backs away first: from 0 to 100, value 0.4 gives about -9.9.
  return along(start, end, value * value * (2.70158f * value - 1.70158f));
}

float BaseEase::easeOutBack(float start, float end, float value) {
  const float w = value - 1.0f;
  return along(start, end, w * w * (2.70158f * w + 1.70158f) + 1.0f);
}

float BaseEase::easeInOutBack(float start, float end, float value) {
  const float u = 2.0f * value;
  if (u < 1.0f) return along(start, end, u * u * (3.5949094f * u - 2.5949094f) / 2.0f);
  const float w = u - 2.0f;
  return along(start, end, (w * w * (3.5949094f * w + 2.5949094f) + 2.0f) / 2.0f);
}

float BaseEase::punch(float amplitude, float value) {
  if (value == 0.0f || value == 1.0f) return 0.0f;
  return amplitude * pow2(-10.0f * value) * std::sin(value * (2.0f * kPi) / kElasticPeriod);
}

float BaseEase::easeInElastic(float start, float end, float value) {
  // Pins the exact start, because the formula's 2^-10 factor would leave a small offset here.
  if (value == 0.0f) return start;
  if (value == 1.0f) return end;
  const float d = end - start;
  const float w = value - 1.0f;
  return start - d * pow2(10.0f * w) * elasticWave(w);
}

float BaseEase::easeOutElastic(float start, float end, float value) {
  if (value == 0.0f) return start;
  if (value == 1.0f) return end;
  const float d = end - start;
  return d * pow2(-10.0f * value) * elasticWave(value) + d + start;
}

float BaseEase::easeInOutElastic(float start, float end, float value) {
  const float u = 2.0f * value;
  if (value == 0.0f) return start;
  if (u == 2.0f) return end;
  const float d = end - start;
  const float w = u - 1.0f;
  // Both branches give start + d / 2 at w = 0, so the halves join without a jump.
  if (u < 1.0f) return start - 0.5f * d * pow2(10.0f * w) * elasticWave(w);
  return d * pow2(-10.0f * w) * elasticWave(w) * 0.5f + d + start;
}

namespace {

struct NamedEase {
  std::string_view name;
  scene::EaseFn fn;
};

// Sorted by name for binary search; the static_assert below keeps it that way.
constexpr std::array<NamedEase, 33> kCurves{{
    {"clerp", &BaseEase::clerp},
    {"easeInBack", &BaseEase::easeInBack},
    {"easeInBounce", &BaseEase::easeInBounce},
    {"easeInCirc", &BaseEase::easeInCirc},
    {"easeInCubic", &BaseEase::easeInCubic},
    {"easeInElastic", &BaseEase::easeInElastic},
    {"easeInExpo", &BaseEase::easeInExpo},
    {"easeInOutBack", &BaseEase::easeInOutBack},
    {"easeInOutBounce", &BaseEase::easeInOutBounce},
    {"easeInOutCirc", &BaseEase::easeInOutCirc},
    {"easeInOutCubic", &BaseEase::easeInOutCubic},
    {"easeInOutElastic", &BaseEase::easeInOutElastic},
    {"easeInOutExpo", &BaseEase::easeInOutExpo},
    {"easeInOutQuad", &BaseEase::easeInOutQuad},
    {"easeInOutQuart", &BaseEase::easeInOutQuart},
    {"easeInOutQuint", &BaseEase::easeInOutQuint},
    {"easeInOutSine", &BaseEase::easeInOutSine},
    {"easeInQuad", &BaseEase::easeInQuad},
    {"easeInQuart", &BaseEase::easeInQuart},
    {"easeInQuint", &BaseEase::easeInQuint},
    {"easeInSine", &BaseEase::easeInSine},
    {"easeOutBack", &BaseEase::easeOutBack},
    {"easeOutBounce", &BaseEase::easeOutBounce},
    {"easeOutCirc", &BaseEase::easeOutCirc},
    {"easeOutCubic", &BaseEase::easeOutCubic},
    {"easeOutElastic", &BaseEase::easeOutElastic},
    {"easeOutExpo", &BaseEase::easeOutExpo},
    {"easeOutQuad", &BaseEase::easeOutQuad},
    {"easeOutQuart", &BaseEase::easeOutQuart},
    {"easeOutQuint", &BaseEase::easeOutQuint},
    {"easeOutSine", &BaseEase::easeOutSine},
    {"linear", &BaseEase::linear},
    {"spring", &BaseEase::spring},
}};

// Being constexpr lets the static_assert below run it at compile time.
constexpr bool byName(const NamedEase& a, const NamedEase& b) {
  return a.name < b.name;
}
// Order is by character code, so capitals decide: easeInOutSine comes before easeInQuad. A new
// curve needs its sorted place and a larger array size; a size too large leaves empty names at the
// end, which fail this check.
static_assert(std::is_sorted(kCurves.begin(), kCurves.end(), byName) &&
                  std::adjacent_find(kCurves.begin(), kCurves.end(),
                                     [](const NamedEase& a, const NamedEase& b) {
                                       return a.name == b.name;
                                     }) == kCurves.end(),
              "curve table must be sorted by name without duplicates");

}  // namespace

// lower_bound finds the first name not less than the key, so the equality test is needed: "easeIn"
// lands on easeInBack and yields nullptr. Matching is case-sensitive.
scene::EaseFn BaseEaseCatalog::find(std::string_view name) const {
  const auto it = std::lower_bound(
      kCurves.begin(), kCurves.end(), name,
      [](const NamedEase& entry, std::string_view key) { return entry.name < key; });
  if (it == kCurves.end() || it->name != name) return nullptr;
  return it->fn;
}

const BaseEaseCatalog& BaseEaseCatalog::instance() {
  // Built on the first call and shared by all later ones.
  static const BaseEaseCatalog catalog;
  return catalog;
}
