#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/sound/Audio.h"

namespace scene {

struct DecodedClip;

// The game's voices mixed into stereo float frames at kRate, for a sound device to play.
// One-shots play from clips decoded once and kept; looping clips (the music) are read from their
// files as they play, not decoded whole: the music would otherwise take megabytes for as long
// as the game runs. Not thread-safe: a device's backend holds its lock around start, stop,
// setMuted, isPlaying and mix, and calls prepare outside it, as that reads files.
class VoiceMixer {
 public:
  static constexpr int kRate = 44100;
  // Voices beyond this many are not started.
  static constexpr size_t kMaxVoices = 64;

  // What a voice plays: a decoded clip or an open file.
  class Source;
  struct FreeSource {
    void operator()(Source* s) const;
  };
  using SourcePtr = std::unique_ptr<Source, FreeSource>;

  VoiceMixer();
  ~VoiceMixer();
  VoiceMixer(const VoiceMixer&) = delete;
  VoiceMixer& operator=(const VoiceMixer&) = delete;

  // Decodes a one-shot (kept for next time) or opens a loop's file; null, logged once for a
  // one-shot, when the clip is missing or not a sound this can play.
  SourcePtr prepare(const std::string& clip, bool loop);
  // 0 when every voice is taken.
  VoiceId start(SourcePtr source, float volume, bool muted);
  // The voice's source is handed back, so that its file can close outside a lock.
  SourcePtr stop(VoiceId voice);
  void setMuted(VoiceId voice, bool muted);
  bool isPlaying(VoiceId voice) const;
  // Adds every voice into `frames` stereo frames (out is overwritten); a muted voice moves on
  // unheard. A sum louder than kCeiling is turned down at once to kCeiling, and the level comes
  // back over kRelease seconds: loud moments (a cascade's sounds together) are never clipped.
  void mix(float* out, size_t frames);
  static constexpr float kCeiling = 0.97f;
  static constexpr float kRelease = 0.25f;
  // Nothing is heard from here on.
  void silence() { silenced_ = true; }

 private:
  struct Voice;
  std::map<std::string, std::shared_ptr<const DecodedClip>> clips_;
  std::vector<Voice> voices_;
  std::vector<float> scratch_;
  bool silenced_ = false;
  float gain_ = 1;  // the limiter's, kept between calls
  VoiceId next_ = 1;
};

}  // namespace scene
