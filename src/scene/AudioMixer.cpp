#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scene/Audio.h"
#include "scene/Files.h"
#include "scene/LoadedLibrary.h"
#include "scene/Log.h"

namespace scene {

namespace {
constexpr int kStartChannels = 16;
constexpr int kMaxChannels = 64;
// About 70 ms a buffer: each buffer wakes the audio thread and the sound server, and at 23 ms
// those wake-ups alone took over 1 % of a core on a still screen. SDL waits two buffers for the
// device to drain when it closes; a quitting game closes it while it saves.
constexpr int kDeviceSamples = 3072;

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

// SDL_mixer and the thirty-odd libraries under it (MIDI, MOD, FLAC, Opus, MP3...) are loaded when
// the sound device opens, after the first frame is on screen, not with the program: linking
// them made every start-up a third longer.
struct MixerLibrary {
  decltype(&Mix_OpenAudio) openAudio = nullptr;
  decltype(&Mix_CloseAudio) closeAudio = nullptr;
  decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
  decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
  decltype(&Mix_LoadMUS) loadMus = nullptr;
  decltype(&Mix_FreeChunk) freeChunk = nullptr;
  decltype(&Mix_FreeMusic) freeMusic = nullptr;
  decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
  decltype(&Mix_PlayMusic) playMusic = nullptr;
  decltype(&Mix_HaltChannel) haltChannel = nullptr;
  decltype(&Mix_HaltMusic) haltMusic = nullptr;
  decltype(&Mix_Playing) playing = nullptr;
  decltype(&Mix_PlayingMusic) playingMusic = nullptr;
  decltype(&Mix_Volume) volume = nullptr;
  decltype(&Mix_VolumeMusic) volumeMusic = nullptr;
};

constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Null (logged once) when the library or one of its functions is missing.
const MixerLibrary* loadMixer() {
  static const MixerLibrary* loaded = []() -> const MixerLibrary* {
    LoadedLibrary so(kMixerLibrary);
    static MixerLibrary lib;
    so.bind(lib.openAudio, "Mix_OpenAudio");
    so.bind(lib.closeAudio, "Mix_CloseAudio");
    so.bind(lib.allocateChannels, "Mix_AllocateChannels");
    so.bind(lib.loadWavRw, "Mix_LoadWAV_RW");
    so.bind(lib.loadMus, "Mix_LoadMUS");
    so.bind(lib.freeChunk, "Mix_FreeChunk");
    so.bind(lib.freeMusic, "Mix_FreeMusic");
    so.bind(lib.playChannelTimed, "Mix_PlayChannelTimed");
    so.bind(lib.playMusic, "Mix_PlayMusic");
    so.bind(lib.haltChannel, "Mix_HaltChannel");
    so.bind(lib.haltMusic, "Mix_HaltMusic");
    so.bind(lib.playing, "Mix_Playing");
    so.bind(lib.playingMusic, "Mix_PlayingMusic");
    so.bind(lib.volume, "Mix_Volume");
    so.bind(lib.volumeMusic, "Mix_VolumeMusic");
    if (!so.complete()) {
      Log::info("no sound: ", kMixerLibrary, ": ", so.error());
      return nullptr;
    }
    return &lib;
  }();
  return loaded;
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
  explicit MixerAudio(const MixerLibrary& mix) : mix_(mix) {
    owner_.assign(static_cast<size_t>(mix_.allocateChannels(kStartChannels)), 0);
  }
  ~MixerAudio() override {
    closeDevice();
    quitAudio();
  }

  void closeDevice() override {
    if (closed_) return;
    closed_ = true;
    // Everything silent before the device closes; the music's file last, once nothing reads it.
    mix_.haltMusic();
    mix_.haltChannel(-1);
    mix_.closeAudio();
    if (music_) mix_.freeMusic(music_);
    music_ = nullptr;
    for (auto& [name, chunk] : chunks_)
      if (chunk) mix_.freeChunk(chunk);
    chunks_.clear();
  }

  VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override {
    if (closed_) return 0;
    if (loop && !musicBusy()) return playMusic(clip, volume, muted);
    Mix_Chunk* chunk = load(clip);
    if (!chunk) return 0;
    int ch = mix_.playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (ch < 0 && owner_.size() < static_cast<size_t>(kMaxChannels)) {
      // Every channel busy: a burst of overlapping one-shots. Grow once and retry.
      const int n = mix_.allocateChannels(static_cast<int>(owner_.size()) * 2);
      owner_.resize(static_cast<size_t>(n), 0);
      ch = mix_.playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    }
    if (ch < 0 || static_cast<size_t>(ch) >= owner_.size()) {
      Log::debug("audio: no free channel for ", clip);
      return 0;
    }
    const VoiceId id = next_++;
    owner_[static_cast<size_t>(ch)] = id;
    voices_[id] = {ch, toMixVolume(volume)};
    mix_.volume(ch, muted ? 0 : voices_[id].volume);
    prune();
    return id;
  }

  void stop(VoiceId voice) override {
    if (voice != 0 && voice == musicVoice_) {
      mix_.haltMusic();
      musicVoice_ = 0;
      return;
    }
    if (const int ch = channelOf(voice); ch >= 0) mix_.haltChannel(ch);
    voices_.erase(voice);
  }

  void setMuted(VoiceId voice, bool muted) override {
    if (voice != 0 && voice == musicVoice_) {
      mix_.volumeMusic(muted ? 0 : musicVolume_);
      return;
    }
    if (const int ch = channelOf(voice); ch >= 0)
      mix_.volume(ch, muted ? 0 : voices_[voice].volume);
  }

  bool isPlaying(VoiceId voice) const override {
    if (voice != 0 && voice == musicVoice_) return mix_.playingMusic() != 0;
    return channelOf(voice) >= 0;
  }

 private:
  struct Voice {
    int channel = -1;
    int volume = MIX_MAX_VOLUME;
  };
  static int toMixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  }
  bool musicBusy() const { return musicVoice_ != 0 && mix_.playingMusic() != 0; }
  // A looping clip is read from its file as it plays, not decoded whole: the music would
  // otherwise take megabytes for as long as the game runs.
  VoiceId playMusic(const std::string& clip, float volume, bool muted) {
    if (clip != musicClip_) {
      mix_.haltMusic();
      if (music_) mix_.freeMusic(music_);
      music_ = nullptr;
      musicClip_ = clip;
      if (const auto path = resourcePath(clip)) music_ = mix_.loadMus(path->c_str());
      if (!music_) Log::warn("sound clip missing: ", clip, " (", Mix_GetError(), ")");
    }
    if (!music_) return 0;
    musicVolume_ = toMixVolume(volume);
    mix_.volumeMusic(muted ? 0 : musicVolume_);
    if (mix_.playMusic(music_, -1) != 0) {
      Log::warn("audio: cannot play ", clip, " (", Mix_GetError(), ")");
      return 0;
    }
    musicVoice_ = next_++;
    return musicVoice_;
  }
  // The voice's channel while that voice still plays on it; -1 otherwise.
  int channelOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return -1;
    const int ch = it->second.channel;
    if (owner_[static_cast<size_t>(ch)] != voice || !mix_.playing(ch)) return -1;
    return ch;
  }
  void prune() {
    for (auto it = voices_.begin(); it != voices_.end();) {
      const int ch = it->second.channel;
      if (owner_[static_cast<size_t>(ch)] != it->first || !mix_.playing(ch))
        it = voices_.erase(it);
      else
        ++it;
    }
  }
  Mix_Chunk* load(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (const auto path = resourcePath(clip))
      chunk = mix_.loadWavRw(SDL_RWFromFile(path->c_str(), "rb"), 1);
    if (!chunk) Log::warn("sound clip missing: ", clip, " (", Mix_GetError(), ")");
    chunks_.emplace(clip, chunk);
    return chunk;
  }

  const MixerLibrary& mix_;
  bool closed_ = false;
  Mix_Music* music_ = nullptr;
  std::string musicClip_;
  VoiceId musicVoice_ = 0;
  int musicVolume_ = MIX_MAX_VOLUME;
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
  const MixerLibrary* mix = loadMixer();
  if (!mix) {
    quitAudio();
    return nullptr;
  }
  if (mix->openAudio(44100, MIX_DEFAULT_FORMAT, 2, kDeviceSamples) != 0) {
    Log::info("no sound device (", Mix_GetError(), "); sound off");
    quitAudio();
    return nullptr;
  }
  Log::info("sound on ", SDL_GetCurrentAudioDriver());
  return std::make_unique<MixerAudio>(*mix);
}

}  // namespace scene
