#pragma once

#include <string>

#include "sound/SoundBase.h"

// Plays the short effects by number, optionally rate-limited per number.
class SoundManage : public SoundBase {
 public:
  std::string ButtonClip;
  std::string DropClip;
  std::string BombClip;
  std::string Bomb2XClip;
  std::string Bomb4XClip;
  std::string DestrClip;
  std::string newhighscore;
  std::string FailClip;
  std::string CompletedClip;

  // wait > 0: the effect is skipped while one of its number played less than wait seconds ago.
  void PlaySound(int SoundId, float v, float wait);
  void Play(const std::string& SoundClip, float v, float wait, int SoundId);
};
