#include "sound/SoundManage.h"

#include "scene/sound/Audio.h"
#include "scene/system/Log.h"

void SoundManage::PlaySound(int SoundId, float v, float wait) {
  const std::string* clip = nullptr;
  switch (SoundId) {
    case 1:
      clip = &ButtonClip;
      break;
    case 2:
      clip = &DropClip;
      break;
    case 3:
      clip = &BombClip;
      break;
    case 4:
      clip = &Bomb2XClip;
      break;
    case 5:
      clip = &Bomb4XClip;
      break;
    case 6:
      clip = &DestrClip;
      break;
    case 7:
      clip = &newhighscore;
      break;
    case 8:
      clip = &FailClip;
      break;
    case 9:
      clip = &CompletedClip;
      break;
    default:
      scene::Log::debug("SoundManage====no effect====", SoundId);
      return;
  }
  Play(*clip, v, wait, SoundId);
}

void SoundManage::Play(const std::string& SoundClip, float v, float wait, int SoundId) {
  // A wait of 0 or less bypasses the table, so such a call is neither blocked nor recorded. The
  // check comes before the clip test, so an effect without a clip takes an entry too.
  if (wait > 0 && !CheckSoundById(SoundId, wait)) return;
  if (SoundClip.empty()) {
    scene::Log::warn("SoundManage====no clip for effect====", SoundId);
    return;
  }
  if (scene::AudioSource* s = source()) s->playOneShot(SoundClip, v);
}
