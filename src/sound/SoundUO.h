#pragma once

// One rate-limited sound effect: when it was last let through and how long it stays blocked.
struct SoundUO {
  int id = 0;
  float lastTime = 0;
  float waitTime = 0;

  SoundUO() = default;
  SoundUO(int soundId, float last, float wait) : id(soundId), lastTime(last), waitTime(wait) {}
};
