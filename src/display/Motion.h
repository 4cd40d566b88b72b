#pragma once

// The player asked for less motion (the desktop's setting or --reduced-motion): the field does
// not shake and the page slides are short. Display only: every rule, score, random draw and tick
// stays where it is, so a game plays and a recording replays the same either way.
class Motion {
 public:
  static inline bool reduced = false;
  // Of a page slide's 0.5 s, the camera moves for this long when motion is reduced; the page is
  // still handed over at the end of the 0.5 s.
  static constexpr float kReducedSlideSeconds = 0.12f;

  static void ResetForTests() { reduced = false; }
};
