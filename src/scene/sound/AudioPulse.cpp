#include <SDL.h>
#include <pulse/pulseaudio.h>
#include <sys/time.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "scene/sound/Audio.h"
#include "scene/sound/VoiceMixer.h"
#include "scene/system/LoadedLibrary.h"
#include "scene/system/Log.h"

namespace scene {

namespace {
// The sound server is told how far ahead it may ask (the longest wait between a started effect
// and its sound) and how much it asks for at a time. Each request wakes this process, and the
// server keeps half of what is left as its own buffer: SDL's stream on it was asked every 17 ms,
// 60 wake-ups a second on a still screen. 45 ms requests within 140 ms took a still menu's sound
// from 0.4 to 0.15 % of a core here, and the server's from 1.6 to 0.8 %; requests of 35 or 50 ms,
// or a shorter reach, cost more on one side or the other. Mixing at each request rather than a
// whole buffer ahead, an effect is heard no later than through SDL's 70 ms buffers.
constexpr unsigned kLatencyMs = 140;
constexpr unsigned kRequestMs = 45;
constexpr size_t kFrameBytes = 2 * sizeof(float);
constexpr long kConnectSeconds = 3;

uint32_t bytesFor(unsigned ms) {
  return static_cast<uint32_t>(static_cast<size_t>(VoiceMixer::kRate) * ms / 1000 * kFrameBytes);
}

// libpulse, loaded when sound starts: the game does not link it (nor load it without a server).
struct PulseLib {
  LoadedLibrary lib{"libpulse.so.0"};
  decltype(&pa_threaded_mainloop_new) loopNew;
  decltype(&pa_threaded_mainloop_free) loopFree;
  decltype(&pa_threaded_mainloop_start) loopStart;
  decltype(&pa_threaded_mainloop_stop) loopStop;
  decltype(&pa_threaded_mainloop_lock) loopLock;
  decltype(&pa_threaded_mainloop_unlock) loopUnlock;
  decltype(&pa_threaded_mainloop_wait) loopWait;
  decltype(&pa_threaded_mainloop_signal) loopSignal;
  decltype(&pa_threaded_mainloop_get_api) loopApi;
  decltype(&pa_threaded_mainloop_set_name) loopName;
  decltype(&pa_context_new) contextNew;
  decltype(&pa_context_unref) contextUnref;
  decltype(&pa_context_connect) contextConnect;
  decltype(&pa_context_disconnect) contextDisconnect;
  decltype(&pa_context_get_state) contextState;
  decltype(&pa_context_set_state_callback) contextOnState;
  decltype(&pa_context_errno) contextErrno;
  decltype(&pa_stream_new) streamNew;
  decltype(&pa_stream_unref) streamUnref;
  decltype(&pa_stream_connect_playback) streamConnect;
  decltype(&pa_stream_disconnect) streamDisconnect;
  decltype(&pa_stream_get_state) streamState;
  decltype(&pa_stream_set_state_callback) streamOnState;
  decltype(&pa_stream_set_write_callback) streamOnWrite;
  decltype(&pa_stream_write) streamWrite;
  decltype(&pa_strerror) strerror;

  PulseLib() {
    lib.bind(loopNew, "pa_threaded_mainloop_new");
    lib.bind(loopFree, "pa_threaded_mainloop_free");
    lib.bind(loopStart, "pa_threaded_mainloop_start");
    lib.bind(loopStop, "pa_threaded_mainloop_stop");
    lib.bind(loopLock, "pa_threaded_mainloop_lock");
    lib.bind(loopUnlock, "pa_threaded_mainloop_unlock");
    lib.bind(loopWait, "pa_threaded_mainloop_wait");
    lib.bind(loopSignal, "pa_threaded_mainloop_signal");
    lib.bind(loopApi, "pa_threaded_mainloop_get_api");
    lib.bind(loopName, "pa_threaded_mainloop_set_name");
    lib.bind(contextNew, "pa_context_new");
    lib.bind(contextUnref, "pa_context_unref");
    lib.bind(contextConnect, "pa_context_connect");
    lib.bind(contextDisconnect, "pa_context_disconnect");
    lib.bind(contextState, "pa_context_get_state");
    lib.bind(contextOnState, "pa_context_set_state_callback");
    lib.bind(contextErrno, "pa_context_errno");
    lib.bind(streamNew, "pa_stream_new");
    lib.bind(streamUnref, "pa_stream_unref");
    lib.bind(streamConnect, "pa_stream_connect_playback");
    lib.bind(streamDisconnect, "pa_stream_disconnect");
    lib.bind(streamState, "pa_stream_get_state");
    lib.bind(streamOnState, "pa_stream_set_state_callback");
    lib.bind(streamOnWrite, "pa_stream_set_write_callback");
    lib.bind(streamWrite, "pa_stream_write");
    lib.bind(strerror, "pa_strerror");
  }
};

const PulseLib& pulseLib() {
  static const PulseLib lib;
  return lib;
}

// Our voices, mixed when the sound server asks, on libpulse's own thread.
class PulseAudio final : public AudioBackend {
 public:
  explicit PulseAudio(const PulseLib& pa) : pa_(pa) {}
  ~PulseAudio() override {
    closeDevice();
    if (stream_) pa_.streamUnref(stream_);
    if (context_) pa_.contextUnref(context_);
    if (loop_) pa_.loopFree(loop_);
  }
  PulseAudio(const PulseAudio&) = delete;
  PulseAudio& operator=(const PulseAudio&) = delete;

  // Connects and starts the stream; on failure says why in `why`.
  bool open(std::string* why) {
    loop_ = pa_.loopNew();
    if (!loop_) return fail(why, "no main loop");
    pa_.loopName(loop_, "sound");
    const char* app = SDL_GetHint(SDL_HINT_APP_NAME);
    context_ = pa_.contextNew(pa_.loopApi(loop_), app && *app ? app : "Orbelle");
    if (!context_) return fail(why, "no context");
    pa_.contextOnState(context_, &PulseAudio::wake, this);
    // No autospawn: a desktop without a sound server falls back to SDL's devices.
    if (pa_.contextConnect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return fail(why, pa_.strerror(pa_.contextErrno(context_)));
    Lock lock(*this);
    if (pa_.loopStart(loop_) < 0) return fail(why, "no sound thread");
    started_ = true;
    // A server that takes the connection and then says nothing must not hang the game.
    timeval deadline{};
    gettimeofday(&deadline, nullptr);
    deadline.tv_sec += kConnectSeconds;
    pa_mainloop_api* api = pa_.loopApi(loop_);
    pa_time_event* timer = api->time_new(api, &deadline, &PulseAudio::onTimeout, this);
    const bool ready = waitForContext(why) && startStream(why);
    if (timer) api->time_free(timer);
    return ready;
  }

  // From any thread, once: silent at once, then the stream and the thread end.
  void closeDevice() override {
    if (closed_.exchange(true)) return;
    if (!loop_) return;
    if (started_) {
      Lock lock(*this);
      mixer_.silence();
      if (stream_) {
        pa_.streamOnWrite(stream_, nullptr, nullptr);
        pa_.streamOnState(stream_, nullptr, nullptr);
        pa_.streamDisconnect(stream_);
      }
      if (context_) {
        pa_.contextOnState(context_, nullptr, nullptr);
        pa_.contextDisconnect(context_);
      }
    }
    if (started_) pa_.loopStop(loop_);
  }

  VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override {
    if (closed_ || !noteLoss()) return 0;
    auto source = mixer_.prepare(clip, loop);
    if (!source) return 0;
    Lock lock(*this);
    return mixer_.start(std::move(source), volume, muted);
  }

  void stop(VoiceId voice) override {
    if (closed_) return;
    VoiceMixer::SourcePtr gone;  // its file closes outside the lock
    Lock lock(*this);
    gone = mixer_.stop(voice);
  }

  void setMuted(VoiceId voice, bool muted) override {
    if (closed_) return;
    Lock lock(*this);
    mixer_.setMuted(voice, muted);
  }

  bool isPlaying(VoiceId voice) const override {
    if (closed_) return false;
    Lock lock(*this);
    return mixer_.isPlaying(voice);
  }

 private:
  struct Lock {
    explicit Lock(const PulseAudio& a) : audio(a) { audio.pa_.loopLock(audio.loop_); }
    ~Lock() { audio.pa_.loopUnlock(audio.loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    const PulseAudio& audio;
  };

  static bool fail(std::string* why, const char* what) {
    if (why) *why = what ? what : "unknown error";
    return false;
  }

  // On the loop's thread: whoever waits looks again.
  static void wake(pa_context*, void* self) {
    auto* a = static_cast<PulseAudio*>(self);
    a->pa_.loopSignal(a->loop_, 0);
  }
  static void wakeStream(pa_stream* s, void* self) {
    auto* a = static_cast<PulseAudio*>(self);
    if (a->ready_ && !PA_STREAM_IS_GOOD(a->pa_.streamState(s))) a->lost_ = true;
    a->pa_.loopSignal(a->loop_, 0);
  }
  static void onTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* a = static_cast<PulseAudio*>(self);
    a->timedOut_ = true;
    a->pa_.loopSignal(a->loop_, 0);
  }
  static void onWrite(pa_stream* s, size_t bytes, void* self) {
    auto* a = static_cast<PulseAudio*>(self);
    const size_t frames = bytes / kFrameBytes;
    if (frames == 0) return;
    a->scratch_.resize(frames * 2);
    a->mixer_.mix(a->scratch_.data(), frames);
    if (a->pa_.streamWrite(s, a->scratch_.data(), frames * kFrameBytes, nullptr, 0,
                           PA_SEEK_RELATIVE) < 0)
      a->lost_ = true;
  }

  // With the lock held.
  bool waitForContext(std::string* why) {
    for (;;) {
      const pa_context_state_t state = pa_.contextState(context_);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state)) return fail(why, pa_.strerror(pa_.contextErrno(context_)));
      if (timedOut_) return fail(why, "the sound server did not answer");
      pa_.loopWait(loop_);
    }
  }

  bool startStream(std::string* why) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(VoiceMixer::kRate), 2};
    stream_ = pa_.streamNew(context_, "Orbelle", &spec, nullptr);
    if (!stream_) return fail(why, pa_.strerror(pa_.contextErrno(context_)));
    pa_.streamOnState(stream_, &PulseAudio::wakeStream, this);
    pa_.streamOnWrite(stream_, &PulseAudio::onWrite, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = bytesFor(kLatencyMs);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = bytesFor(kRequestMs);
    attr.fragsize = static_cast<uint32_t>(-1);
    scratch_.reserve(attr.tlength / sizeof(float));
    if (pa_.streamConnect(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
      return fail(why, pa_.strerror(pa_.contextErrno(context_)));
    for (;;) {
      const pa_stream_state_t state = pa_.streamState(stream_);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) return fail(why, pa_.strerror(pa_.contextErrno(context_)));
      if (timedOut_) return fail(why, "the sound server did not open a stream");
      pa_.loopWait(loop_);
    }
    ready_ = true;
    return true;
  }

  // False, said once, when the server has gone: the game plays on without sound.
  bool noteLoss() {
    if (!lost_) return true;
    if (!lossTold_) {
      lossTold_ = true;
      Log::warn("sound: the sound server went away; sound off");
    }
    return false;
  }

  const PulseLib& pa_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool started_ = false;
  bool ready_ = false;  // set under the lock, read on the loop's thread
  bool timedOut_ = false;
  bool lossTold_ = false;
  std::atomic<bool> lost_{false};
  std::atomic<bool> closed_{false};
  std::vector<float> scratch_;
  VoiceMixer mixer_;
};
}  // namespace

std::unique_ptr<AudioBackend> openPulseAudio(std::string* why) {
  const PulseLib& pa = pulseLib();
  if (!pa.lib.complete()) {
    if (why) *why = pa.lib.error();
    return nullptr;
  }
  auto audio = std::make_unique<PulseAudio>(pa);
  if (!audio->open(why)) return nullptr;
  return audio;
}

}  // namespace scene
