#include "sound/SoundBase.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/sound/Audio.h"
#include "scene/system/Log.h"

void SoundBase::start() {
  DalayTime = 0.02f;
  WaitHash.emplace();
}

scene::AudioSource* SoundBase::source() {
  if (!source_) source_ = node().getComponent<scene::AudioSource>();
  scene::AudioSource* s = source_.get();
  if (!s && !warned_) {
    warned_ = true;
    scene::Log::warn("SoundBase====no audio source on====", node().name());
  }
  return s;
}

void SoundBase::Pause() {
  if (scene::AudioSource* s = source()) s->stop();
  // Dropping the entries means that no effect is still blocked after a pause.
  if (WaitHash) {
    RemoveEnterFrame();
    WaitHash->clear();
  }
}

void SoundBase::Resume() {
  if (scene::AudioSource* s = source()) s->play();
}

void SoundBase::Mute() {
  if (scene::AudioSource* s = source()) s->setMute(true);
}

void SoundBase::UnMute() {
  if (scene::AudioSource* s = source()) s->setMute(false);
}

bool SoundBase::CheckSoundById(int SoundId, float WaitTime) {
  // Asked for before the component started: make the table now rather than lose the entry.
  if (!WaitHash) WaitHash.emplace();
  // The entry's age is not looked at here: an effect let through at 3.0 with a wait of 0.5 stays
  // blocked until updateTime runs after 3.5 and erases it.
  if (WaitHash->count(SoundId) != 0) return false;
  const float now = static_cast<float>(world().time());
  WaitHash->emplace(SoundId, SoundUO(SoundId, now, WaitTime));
  if (!Runing) {
    LastTime = 0;
    Runing = true;
    UpdateHandle = "updateTime";
    UpdatePara = nullptr;
  }
  return true;
}

void SoundBase::updateTime() {
  if (!WaitHash || WaitHash->empty()) {
    RemoveEnterFrame();
    return;
  }
  const float now = static_cast<float>(world().time());
  for (auto it = WaitHash->begin(); it != WaitHash->end(); ++it) {
    const SoundUO& e = it->second;
    if (e.lastTime != 0 && now - e.lastTime > e.waitTime) {
      WaitHash->erase(it);
      // The erase has invalidated the iterator, so the loop must end here.
      return;
    }
  }
}

const scene::HandlerTable* SoundBase::handlers() const {
  static const scene::HandlerTable table(nullptr,
                                         {scene::handler<&SoundBase::updateTime>("updateTime")});
  return &table;
}
