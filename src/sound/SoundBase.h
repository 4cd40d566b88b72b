#pragma once

#include <map>
#include <optional>

#include "display/Sprite.h"
#include "scene/core/Object.h"
#include "sound/SoundUO.h"

namespace scene {
class AudioSource;
}

// A sound player: one audio source on its object, plus per-effect rate limiting. An effect let
// through stays in WaitHash until its wait has passed; one entry expires per handler tick.
class SoundBase : public Sprite {
 public:
  // Effect number → its entry; made when the component starts.
  std::optional<std::map<int, SoundUO>> WaitHash;

  void start() override;
  void Pause();
  void Resume();
  void Mute();
  void UnMute();
  // True when the effect may play now (and is recorded); false while it is blocked.
  bool CheckSoundById(int SoundId, float WaitTime);
  void updateTime();

  const scene::HandlerTable* handlers() const override;

 protected:
  // The audio source on this object; null (logged once) when the scene gave it none.
  scene::AudioSource* source();

 private:
  scene::Ref<scene::AudioSource> source_;
  bool warned_ = false;
};
