#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "scene/Audio.h"
#include "scene/Files.h"
#include "scene/Log.h"

namespace scene {

namespace {
constexpr int kStartChannels = 16;
constexpr int kMaxChannels = 64;

// Nothing to play on: no sound card and no sound server to reach. Saves ALSA's complaints.
bool nothingToOpen() {
  if (SDL_getenv("SDL_AUDIODRIVER") || SDL_getenv("PULSE_SERVER")) return false;
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return false;
  if (const char* run = SDL_getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir(run);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
        std::filesystem::exists(dir / "pipewire-0", ec))
      return false;
  }
  return true;
}

void quitAudio() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool isFakeDriver(const char* name) {
  return name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "disk") == 0);
}

class MixerAudio final : public AudioBackend {
 public:
  MixerAudio() { owner_.assign(static_cast<size_t>(Mix_AllocateChannels(kStartChannels)), 0); }
  ~MixerAudio() override {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    quitAudio();
  }

  VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override {
    Mix_Chunk* chunk = load(clip);
    if (!chunk) return 0;
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 && owner_.size() < static_cast<size_t>(kMaxChannels)) {
      // Every channel busy: a burst of overlapping one-shots. Grow once and retry.
      const int n = Mix_AllocateChannels(static_cast<int>(owner_.size()) * 2);
      owner_.resize(static_cast<size_t>(n), 0);
      ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (ch < 0 || static_cast<size_t>(ch) >= owner_.size()) {
      Log::debug("audio: no free channel for ", clip);
      return 0;
    }
    const VoiceId id = next_++;
    owner_[static_cast<size_t>(ch)] = id;
    voices_[id] = {ch, toMixVolume(volume)};
    Mix_Volume(ch, muted ? 0 : voices_[id].volume);
    prune();
    return id;
  }

  void stop(VoiceId voice) override {
    if (const int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
    voices_.erase(voice);
  }

  void setMuted(VoiceId voice, bool muted) override {
    if (const int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, muted ? 0 : voices_[voice].volume);
  }

  bool isPlaying(VoiceId voice) const override { return channelOf(voice) >= 0; }

 private:
  struct Voice {
    int channel = -1;
    int volume = MIX_MAX_VOLUME;
  };
  static int toMixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  }
  // The voice's channel while that voice still plays on it; -1 otherwise.
  int channelOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return -1;
    const int ch = it->second.channel;
    if (owner_[static_cast<size_t>(ch)] != voice || !Mix_Playing(ch)) return -1;
    return ch;
  }
  void prune() {
    for (auto it = voices_.begin(); it != voices_.end();) {
      const int ch = it->second.channel;
      if (owner_[static_cast<size_t>(ch)] != it->first || !Mix_Playing(ch))
        it = voices_.erase(it);
      else
        ++it;
    }
  }
  Mix_Chunk* load(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (const auto path = resourcePath(clip)) chunk = Mix_LoadWAV(path->c_str());
    if (!chunk) Log::warn("sound clip missing: ", clip, " (", Mix_GetError(), ")");
    chunks_.emplace(clip, chunk);
    return chunk;
  }

  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<VoiceId> owner_;  // voice last started on each channel
  std::map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
};
}  // namespace

std::unique_ptr<AudioBackend> openMixerAudio() {
  if (const char* asked = SDL_getenv("SDL_AUDIODRIVER"); isFakeDriver(asked)) {
    Log::info("no sound: the \"", asked, "\" audio driver is not used");
    return nullptr;
  }
  if (nothingToOpen()) {
    Log::info("no sound device; sound off");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::info("no sound device (", SDL_GetError(), "); sound off");
    quitAudio();
    return nullptr;
  }
  if (isFakeDriver(SDL_GetCurrentAudioDriver())) {
    quitAudio();
    Log::info("no sound device; sound off");
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::info("no sound device (", Mix_GetError(), "); sound off");
    quitAudio();
    return nullptr;
  }
  Log::info("sound on ", SDL_GetCurrentAudioDriver());
  return std::make_unique<MixerAudio>();
}

}  // namespace scene
