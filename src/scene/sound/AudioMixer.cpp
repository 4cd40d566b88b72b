#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "scene/sound/Audio.h"
#include "scene/sound/VoiceMixer.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace scene {

namespace {
// About 70 ms a buffer: each buffer wakes the audio thread and the sound server, and at 23 ms
// those wake-ups alone took over 1 % of a core on a still screen. SDL waits two buffers for the
// device to drain when it closes; a quitting game closes it while it saves.
// The page's Web Audio takes a power of two, and each buffer wakes the page's one thread: at
// 46 ms a playing menu took about 2 % of a core, at 93 ms about 1 %.
constexpr int kDeviceSamples = kBrowser ? 4096 : 3072;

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

// Our voices, mixed on SDL's sound device.
class MixerAudio final : public AudioBackend {
 public:
  MixerAudio() = default;
  // Before the device is unpaused: it calls fill() from then on.
  void attachDevice(SDL_AudioDeviceID device) { device_ = device; }
  ~MixerAudio() override {
    closeDevice();
    quitAudio();
  }

  // SDL calls it on the device's thread, holding the lock the other calls take.
  static void fill(void* self, Uint8* stream, int len) {
    static_cast<MixerAudio*>(self)->mixer_.mix(reinterpret_cast<float*>(stream),
                                               static_cast<size_t>(len) / (2 * sizeof(float)));
  }

  void closeDevice() override {
    if (closed_) return;
    closed_ = true;
    // Silent at once; then the device's thread ends, and the files go with the mixer.
    {
      Lock lock(device_);
      mixer_.silence();
    }
    SDL_CloseAudioDevice(device_);
  }

  VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override {
    if (closed_) return 0;
    auto source = mixer_.prepare(clip, loop);
    if (!source) return 0;
    Lock lock(device_);
    return mixer_.start(std::move(source), volume, muted);
  }

  void stop(VoiceId voice) override {
    if (closed_) return;
    VoiceMixer::SourcePtr gone;  // its file closes outside the lock
    Lock lock(device_);
    gone = mixer_.stop(voice);
  }

  void setMuted(VoiceId voice, bool muted) override {
    if (closed_) return;
    Lock lock(device_);
    mixer_.setMuted(voice, muted);
  }

  bool isPlaying(VoiceId voice) const override {
    if (closed_) return false;
    Lock lock(device_);
    return mixer_.isPlaying(voice);
  }

 private:
  struct Lock {
    explicit Lock(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
    ~Lock() { SDL_UnlockAudioDevice(device); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    SDL_AudioDeviceID device;
  };

  SDL_AudioDeviceID device_ = 0;
  bool closed_ = false;
  VoiceMixer mixer_;
};
}  // namespace

std::unique_ptr<AudioBackend> openMixerAudio() {
  const char* asked = SDL_getenv("SDL_AUDIODRIVER");
  if (isFakeDriver(asked)) {
    Log::info("no sound: the \"", asked, "\" audio driver is not used");
    return nullptr;
  }
  // The browser's Web Audio is none of the desktop's devices, and always there.
  if (!kBrowser && nothingToOpen()) {
    Log::info("no sound device; sound off");
    return nullptr;
  }
  // The sound server directly when there is one: SDL's stream on it asks for sound every
  // 17 ms, whatever its buffer, and mixes a whole buffer ahead.
  if (!asked || std::strcmp(asked, "pulseaudio") == 0) {
    std::string why;
    if (auto pulse = openPulseAudio(&why)) {
      Log::info("sound on the sound server");
      return pulse;
    }
    Log::info("no sound server (", why, "); trying the sound devices");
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
  // The backend exists before the device so that the device's first call finds it; it mixes
  // silence until a voice starts.
  auto audio = std::make_unique<MixerAudio>();
  SDL_AudioSpec want{};
  want.freq = VoiceMixer::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceSamples;
  want.callback = &MixerAudio::fill;
  want.userdata = audio.get();
  // No changes allowed: SDL converts to whatever the device takes.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    Log::info("no sound device (", SDL_GetError(), "); sound off");
    audio.reset();
    return nullptr;
  }
  audio->attachDevice(device);
  SDL_PauseAudioDevice(device, 0);
  Log::info("sound on ", SDL_GetCurrentAudioDriver());
  return audio;
}

}  // namespace scene
