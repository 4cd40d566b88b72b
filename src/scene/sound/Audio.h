#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scene/core/Component.h"

namespace scene {

// One playing sound; 0 means nothing was started.
using VoiceId = uint64_t;

// Where sounds go. Clips are resource names of sound files ("sound/effect_1.wav"), in any format
// libsndfile reads (it goes by the contents, not the name).
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a clip at volume 0..1; loop repeats it until stopped. A muted voice plays silently.
  virtual VoiceId play(const std::string& clip, float volume, bool loop, bool muted) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void setMuted(VoiceId voice, bool muted) = 0;
  virtual bool isPlaying(VoiceId voice) const = 0;
  // Silences everything and lets the sound device go, from any thread, once; nothing is heard
  // after it. The device's own thread can take a few buffers' time to end, so a game that quits
  // does this while it saves.
  virtual void closeDevice() {}
};

// No sound device: nothing is heard. A looping voice counts as playing until stopped; a
// one-shot ends at once.
class NullAudio : public AudioBackend {
 public:
  VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override;
  void stop(VoiceId voice) override { loops_.erase(voice); }
  void setMuted(VoiceId voice, bool muted) override;
  bool isPlaying(VoiceId voice) const override { return loops_.count(voice) != 0; }

 private:
  std::set<VoiceId> loops_;
  VoiceId next_ = 1;
};

// For tests: remembers every play and every mute change.
class RecordingAudio : public NullAudio {
 public:
  struct Play {
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool muted = false;
    VoiceId voice = 0;
  };
  struct MuteChange {
    VoiceId voice = 0;
    bool muted = false;
  };
  std::vector<Play> plays;
  std::vector<MuteChange> muteChanges;
  std::vector<VoiceId> stops;

  VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override;
  void stop(VoiceId voice) override;
  void setMuted(VoiceId voice, bool muted) override;
};

// Stands in for the sound device until it is opened, so that opening it (and reading the music)
// can wait until the first frame is on screen. Looping clips asked for meanwhile start on the
// device when it comes, at their volume and mute; one-shots asked for meanwhile are not heard.
// Without a device it goes on as NullAudio.
class DeferredAudio final : public AudioBackend {
 public:
  // Hands over to the device (null: there is none). Only the first call counts.
  void attach(std::unique_ptr<AudioBackend> device);
  bool attached() const { return attached_; }
  // Hands the device to closeInBackground(); silent from here on.
  void closeInBackground();

  VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override;
  void stop(VoiceId voice) override;
  void setMuted(VoiceId voice, bool muted) override;
  bool isPlaying(VoiceId voice) const override;

 private:
  struct Pending {
    std::string clip;
    float volume = 1;
    bool muted = false;
  };
  void prune();

  bool attached_ = false;
  std::unique_ptr<AudioBackend> device_;
  NullAudio silent_;                     // before a device, and when there is none
  std::map<VoiceId, Pending> pending_;   // loops waiting for the device
  std::map<VoiceId, VoiceId> onDevice_;  // our voice -> the device's
  std::map<VoiceId, VoiceId> onSilent_;  // our voice -> the silent backend's
  VoiceId next_ = 1;
};

// Our mixer (WAV or Ogg Vorbis files read by libsndfile) on the desktop's sound server, else on
// SDL's sound device, or null (one log line) when none opens. Never opens SDL's "dummy" or "disk"
// drivers: a fake device has been seen to keep the audio thread spinning. Looping clips (the music)
// are streamed from their files; one-shots are decoded once and kept.
std::unique_ptr<AudioBackend> openMixerAudio();

// Our mixer as a stream of the PulseAudio server (or PipeWire's), libpulse loaded for it; null,
// with the reason in `why`, when there is no server to reach.
std::unique_ptr<AudioBackend> openPulseAudio(std::string* why = nullptr);

// Closes a sound device (closeDevice(), then the backend goes) on a thread of its own, as
// SDL waits two buffers for the device to drain. audioClosing() is true until that has ended;
// the thread is joined when the process ends.
void closeInBackground(std::unique_ptr<AudioBackend> device);
bool audioClosing();

// The process's backend; a silent NullAudio until one is set. Set it before sources play.
AudioBackend& audioBackend();
void setAudioBackend(std::shared_ptr<AudioBackend> backend);

// One sound player: one-shots at a volume (they overlap), its own clip played and stopped (loop
// for music), and mute, under which everything goes on playing silently.
class AudioSource final : public Component {
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnStart = false;

  void playOneShot(const std::string& shotClip, float shotVolume = 1);
  // Restarts the source's own clip.
  void play();
  // Stops its own clip and its one-shots.
  void stop();
  void setMute(bool muted);
  bool mute() const { return muted_; }
  // Its own clip is playing.
  bool isPlaying() const;

  void start() override;
  void onDestroy() override;

 private:
  void prune();
  VoiceId own_ = 0;
  std::vector<VoiceId> shots_;
  bool muted_ = false;
};

}  // namespace scene
