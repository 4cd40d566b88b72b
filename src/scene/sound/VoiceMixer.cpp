#include "scene/sound/VoiceMixer.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace scene {

namespace {
constexpr int kRate = VoiceMixer::kRate;
// Frames read from a file at a time.
constexpr int kReadFrames = 1024;
// Longer one-shots are cut here: they are decoded whole and kept.
constexpr sf_count_t kMaxShotFrames = sf_count_t{kRate} * 20;

struct CloseSoundFile {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
struct FreeConverter {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// One sound file decoded as it is read, as float samples at the device's rate, in one channel
// (a mono file) or two. A looping one starts again at its end without a gap.
class Decoder {
 public:
  static std::unique_ptr<Decoder> open(const std::string& clip, bool loop) {
    const auto path = resourcePath(clip);
    if (!path) {
      Log::warn("sound clip missing: ", clip);
      return nullptr;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, CloseSoundFile> file(sf_open(path->c_str(), SFM_READ, &info));
    if (!file) {
      Log::warn("sound clip unreadable: ", clip, " (", sf_strerror(nullptr), ")");
      return nullptr;
    }
    const int out = info.channels == 1 ? 1 : 2;
    std::unique_ptr<SDL_AudioStream, FreeConverter> conv;
    if (info.channels >= 1 && info.channels <= 8 && info.samplerate > 0)
      conv.reset(SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(info.channels),
                                    info.samplerate, AUDIO_F32SYS, static_cast<Uint8>(out), kRate));
    if (!conv) {
      Log::warn("sound clip not playable: ", clip, " (", info.channels, " channels at ",
                info.samplerate, " Hz)");
      return nullptr;
    }
    auto d = std::unique_ptr<Decoder>(new Decoder);
    d->file_ = std::move(file);
    d->conv_ = std::move(conv);
    d->fileChannels_ = info.channels;
    d->channels_ = out;
    d->loop_ = loop;
    d->rate_ = info.samplerate;
    d->in_.resize(static_cast<size_t>(kReadFrames * info.channels));
    return d;
  }

  int channels() const { return channels_; }

  // Up to `frames` frames into `out`; fewer only once a one-shot (or a file that gives
  // nothing) has ended.
  size_t read(float* out, size_t frames) {
    const size_t frameBytes = static_cast<size_t>(channels_) * sizeof(float);
    size_t wantFrames = frames;
    while (!ended_ &&
           static_cast<size_t>(SDL_AudioStreamAvailable(conv_.get())) < wantFrames * frameBytes) {
      const sf_count_t got = sf_readf_float(file_.get(), in_.data(), kReadFrames);
      if (got > 0) {
        put(static_cast<size_t>(got));
        readSinceStart_ = true;
      } else if (loop_ && readSinceStart_ && sf_seek(file_.get(), 0, SEEK_SET) == 0) {
        readSinceStart_ = false;
      } else {
        // The end, or a file that yields nothing even from its start: never spin on it.
        finish();
      }
    }
    if (ended_) wantFrames = std::min(wantFrames, lastFrames_ - std::min(lastFrames_, outFrames_));
    const int got = SDL_AudioStreamGet(conv_.get(), out, static_cast<int>(wantFrames * frameBytes));
    const size_t n = got > 0 ? static_cast<size_t>(got) / frameBytes : 0;
    outFrames_ += n;
    return n;
  }

 private:
  Decoder() = default;
  void put(size_t frames) {
    SDL_AudioStreamPut(
        conv_.get(), in_.data(),
        static_cast<int>(frames * static_cast<size_t>(fileChannels_) * sizeof(float)));
    inFrames_ += frames;
  }
  // SDL's resampler keeps back the end of what it was given, and flushing does not always
  // hand it over: a tail of silence pushes it out, and the output stops at the clip's length.
  void finish() {
    ended_ = true;
    const auto length = static_cast<double>(inFrames_) * kRate / rate_;
    lastFrames_ = static_cast<size_t>(length + 0.5);
    if (rate_ != kRate) {
      std::fill(in_.begin(), in_.end(), 0.0f);
      put(kReadFrames);
    }
    SDL_AudioStreamFlush(conv_.get());
  }

  std::unique_ptr<SNDFILE, CloseSoundFile> file_;
  std::unique_ptr<SDL_AudioStream, FreeConverter> conv_;
  std::vector<float> in_;
  int fileChannels_ = 1;
  int channels_ = 1;
  bool loop_ = false;
  int rate_ = kRate;
  bool readSinceStart_ = false;
  bool ended_ = false;
  size_t inFrames_ = 0;    // given to the converter; for a one-shot, the whole clip
  size_t outFrames_ = 0;   // taken from it
  size_t lastFrames_ = 0;  // the clip's length at the device's rate, once it has ended
};

}  // namespace

// A one-shot, decoded once and kept: float samples at the device's rate.
struct DecodedClip {
  std::vector<float> samples;
  int channels = 1;
  size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

namespace {

std::shared_ptr<const DecodedClip> decodeWhole(const std::string& clip) {
  auto d = Decoder::open(clip, false);
  if (!d) return nullptr;
  auto c = std::make_shared<DecodedClip>();
  c->channels = d->channels();
  const size_t step = static_cast<size_t>(kReadFrames * c->channels);
  for (;;) {
    const size_t at = c->samples.size();
    if (at / static_cast<size_t>(c->channels) >= static_cast<size_t>(kMaxShotFrames)) {
      Log::warn("sound clip cut at ", kMaxShotFrames / kRate, " s: ", clip);
      break;
    }
    c->samples.resize(at + step);
    const size_t got = d->read(c->samples.data() + at, kReadFrames);
    c->samples.resize(at + got * static_cast<size_t>(c->channels));
    if (got < static_cast<size_t>(kReadFrames)) break;
  }
  c->samples.shrink_to_fit();
  return c;
}

// Mixes its voices into SDL's audio device, in float. One-shots play from decoded clips;
// looping clips (the music) are read from their files as they play, not decoded whole: the
// music would otherwise take megabytes for as long as the game runs.

}  // namespace

class VoiceMixer::Source {
 public:
  std::shared_ptr<const DecodedClip> clip;  // a one-shot, and how far it has played
  size_t at = 0;
  std::unique_ptr<Decoder> stream;  // a loop
};

struct VoiceMixer::Voice {
  VoiceId id = 0;
  float volume = 1;
  bool muted = false;
  bool ended = false;
  SourcePtr source;
};

void VoiceMixer::FreeSource::operator()(Source* s) const {
  delete s;
}

VoiceMixer::VoiceMixer() = default;
VoiceMixer::~VoiceMixer() = default;

VoiceMixer::SourcePtr VoiceMixer::prepare(const std::string& clip, bool loop) {
  SourcePtr src(new Source);
  if (loop) {
    src->stream = Decoder::open(clip, true);
    if (!src->stream) return nullptr;
    return src;
  }
  auto it = clips_.find(clip);
  if (it == clips_.end()) it = clips_.emplace(clip, decodeWhole(clip)).first;  // reported once
  if (!it->second) return nullptr;
  src->clip = it->second;
  return src;
}

VoiceId VoiceMixer::start(SourcePtr source, float volume, bool muted) {
  if (!source) return 0;
  // Ended one-shots hold no file, so nothing slow happens here.
  std::erase_if(voices_, [](const Voice& v) { return v.ended && !v.source->stream; });
  if (voices_.size() >= kMaxVoices) {
    Log::debug("audio: no free voice");
    return 0;
  }
  Voice v;
  v.id = next_++;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.muted = muted;
  v.source = std::move(source);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

VoiceMixer::SourcePtr VoiceMixer::stop(VoiceId voice) {
  auto it =
      std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
  if (it == voices_.end()) return nullptr;
  auto src = std::move(it->source);
  voices_.erase(it);
  return src;
}

void VoiceMixer::setMuted(VoiceId voice, bool muted) {
  for (Voice& v : voices_)
    if (v.id == voice) v.muted = muted;
}

bool VoiceMixer::isPlaying(VoiceId voice) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.id == voice && !v.ended; });
}

namespace {
void addInto(float* out, const float* in, size_t frames, int channels, float gain) {
  if (gain == 0.0f) return;
  if (channels == 1) {
    for (size_t i = 0; i < frames; ++i) {
      out[2 * i] += in[i] * gain;
      out[2 * i + 1] += in[i] * gain;
    }
  } else {
    for (size_t i = 0; i < frames * 2; ++i) out[i] += in[i] * gain;
  }
}
}  // namespace

void VoiceMixer::mix(float* out, size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  if (silenced_) return;
  for (Voice& v : voices_) {
    if (v.ended) continue;
    const float gain = v.muted ? 0.0f : v.volume;
    Source& s = *v.source;
    if (s.stream) {
      scratch_.resize(frames * 2);
      const size_t got = s.stream->read(scratch_.data(), frames);
      addInto(out, scratch_.data(), got, s.stream->channels(), gain);
      if (got < frames) v.ended = true;
    } else {
      const size_t total = s.clip->frames();
      const size_t n = std::min(total - std::min(s.at, total), frames);
      addInto(out, s.clip->samples.data() + s.at * static_cast<size_t>(s.clip->channels), n,
              s.clip->channels, gain);
      s.at += n;
      if (s.at >= total) v.ended = true;
    }
  }
  // The limiter: both sides share one gain, so the stereo picture stays.
  constexpr float kStep = 1.0f / (kRelease * static_cast<float>(kRate));
  for (size_t i = 0; i < frames; ++i) {
    float* f = out + 2 * i;
    const float peak = std::max(std::fabs(f[0]), std::fabs(f[1]));
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    f[0] = std::clamp(f[0] * gain_, -kCeiling, kCeiling);
    f[1] = std::clamp(f[1] * gain_, -kCeiling, kCeiling);
    gain_ = std::min(1.0f, gain_ + kStep);
  }
}

}  // namespace scene
