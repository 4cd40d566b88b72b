#include "scene/sound/Audio.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include "scene/core/Node.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace scene {

VoiceId NullAudio::play(const std::string& clip, float volume, bool loop, bool muted) {
  (void)clip;
  (void)volume;
  (void)muted;
  const VoiceId id = next_++;
  if (loop) loops_.insert(id);
  return id;
}

void NullAudio::setMuted(VoiceId voice, bool muted) {
  (void)voice;
  (void)muted;
}

VoiceId RecordingAudio::play(const std::string& clip, float volume, bool loop, bool muted) {
  const VoiceId id = NullAudio::play(clip, volume, loop, muted);
  plays.push_back({clip, volume, loop, muted, id});
  return id;
}

void RecordingAudio::stop(VoiceId voice) {
  stops.push_back(voice);
  NullAudio::stop(voice);
}

void RecordingAudio::setMuted(VoiceId voice, bool muted) {
  muteChanges.push_back({voice, muted});
}

void DeferredAudio::attach(std::unique_ptr<AudioBackend> device) {
  if (attached_) return;
  attached_ = true;
  device_ = std::move(device);
  if (!device_) {
    pending_.clear();
    return;
  }
  // The silent stand-ins of the waiting loops make way for the real ones.
  for (const auto& [voice, p] : pending_) {
    if (auto it = onSilent_.find(voice); it != onSilent_.end()) {
      silent_.stop(it->second);
      onSilent_.erase(it);
    }
    if (const VoiceId real = device_->play(p.clip, p.volume, true, p.muted))
      onDevice_[voice] = real;
  }
  pending_.clear();
}

void DeferredAudio::closeInBackground() {
  attached_ = true;
  pending_.clear();
  onDevice_.clear();
  if (device_) scene::closeInBackground(std::move(device_));
}

namespace {
struct Closing {
  std::unique_ptr<AudioBackend> device;
  std::thread thread;
  std::atomic<bool> done{false};
  ~Closing() {
    if (thread.joinable()) thread.join();
  }
};
Closing& closing() {
  static Closing c;
  return c;
}
}  // namespace

void closeInBackground(std::unique_ptr<AudioBackend> device) {
  Closing& c = closing();
  if (!device) return;
  if constexpr (kBrowser) {
    // One thread: the device closes now.
    device->closeDevice();
    return;
  }
  if (c.thread.joinable()) {
    // One device at a time: the one before ends first.
    c.thread.join();
    c.device.reset();
  }
  c.done = false;
  c.device = std::move(device);
  c.thread = std::thread([&c] {
    c.device->closeDevice();
    c.done = true;
  });
}

bool audioClosing() {
  const Closing& c = closing();
  return c.thread.joinable() && !c.done;
}

void DeferredAudio::prune() {
  for (auto it = onDevice_.begin(); it != onDevice_.end();)
    it = device_ && device_->isPlaying(it->second) ? std::next(it) : onDevice_.erase(it);
  for (auto it = onSilent_.begin(); it != onSilent_.end();)
    it = silent_.isPlaying(it->second) ? std::next(it) : onSilent_.erase(it);
}

VoiceId DeferredAudio::play(const std::string& clip, float volume, bool loop, bool muted) {
  prune();
  const VoiceId id = next_++;
  if (device_) {
    const VoiceId real = device_->play(clip, volume, loop, muted);
    if (!real) return 0;
    onDevice_[id] = real;
    return id;
  }
  onSilent_[id] = silent_.play(clip, volume, loop, muted);
  if (loop && !attached_) pending_[id] = {clip, volume, muted};
  return id;
}

void DeferredAudio::stop(VoiceId voice) {
  pending_.erase(voice);
  if (auto it = onDevice_.find(voice); it != onDevice_.end()) {
    device_->stop(it->second);
    onDevice_.erase(it);
  }
  if (auto it = onSilent_.find(voice); it != onSilent_.end()) {
    silent_.stop(it->second);
    onSilent_.erase(it);
  }
}

void DeferredAudio::setMuted(VoiceId voice, bool muted) {
  if (auto p = pending_.find(voice); p != pending_.end()) p->second.muted = muted;
  if (auto it = onDevice_.find(voice); it != onDevice_.end()) device_->setMuted(it->second, muted);
}

bool DeferredAudio::isPlaying(VoiceId voice) const {
  if (auto it = onDevice_.find(voice); it != onDevice_.end()) return device_->isPlaying(it->second);
  if (auto it = onSilent_.find(voice); it != onSilent_.end()) return silent_.isPlaying(it->second);
  return false;
}

namespace {
std::shared_ptr<AudioBackend>& backendSlot() {
  static std::shared_ptr<AudioBackend> slot = std::make_shared<NullAudio>();
  return slot;
}
}  // namespace

AudioBackend& audioBackend() {
  return *backendSlot();
}

void setAudioBackend(std::shared_ptr<AudioBackend> backend) {
  backendSlot() = backend ? std::move(backend) : std::make_shared<NullAudio>();
}

void AudioSource::prune() {
  AudioBackend& b = audioBackend();
  shots_.erase(
      std::remove_if(shots_.begin(), shots_.end(), [&](VoiceId v) { return !b.isPlaying(v); }),
      shots_.end());
}

void AudioSource::playOneShot(const std::string& shotClip, float shotVolume) {
  if (shotClip.empty()) {
    Log::warn("AudioSource on ", node().name(), ": one-shot without a clip");
    return;
  }
  prune();
  const VoiceId v = audioBackend().play(shotClip, shotVolume, false, muted_);
  if (v) shots_.push_back(v);
}

void AudioSource::play() {
  if (clip.empty()) {
    Log::warn("AudioSource on ", node().name(), ": no clip to play");
    return;
  }
  if (own_) audioBackend().stop(own_);
  own_ = audioBackend().play(clip, volume, loop, muted_);
}

void AudioSource::stop() {
  AudioBackend& b = audioBackend();
  if (own_) b.stop(own_);
  own_ = 0;
  for (VoiceId v : shots_) b.stop(v);
  shots_.clear();
}

void AudioSource::setMute(bool muted) {
  muted_ = muted;
  AudioBackend& b = audioBackend();
  prune();
  if (own_ && b.isPlaying(own_)) b.setMuted(own_, muted);
  for (VoiceId v : shots_) b.setMuted(v, muted);
}

bool AudioSource::isPlaying() const {
  return own_ && audioBackend().isPlaying(own_);
}

void AudioSource::start() {
  if (playOnStart) play();
}

void AudioSource::onDestroy() {
  stop();
}

}  // namespace scene
