#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/FramePacing.h"
#include "scene/core/Clock.h"

namespace scene {
class DeferredAudio;
class Renderer;
class Window;
class World;
}  // namespace scene
class Autoplay;
class DailySession;
class DesktopInput;
class EventLog;
class Recorder;
class Replayer;

// The game's frame loop, one pass at a time, for every host: the desktop calls step() until it
// returns false, sleeping in it between frames; the browser calls it from the page's animation
// frames (Waiting::Poll), where nothing may sleep, and a pass that finds nothing due returns at
// once. Frames are paced on the 60 Hz grid of framepacing::Pacer.
class FrameLoop {
 public:
  enum class Waiting { Sleep, Poll };
  struct Parts {
    scene::World& world;
    scene::Renderer& renderer;
    const scene::Clock& clock;
    scene::Window* window = nullptr;  // null: no window (headless)
    scene::DeferredAudio* audio = nullptr;
    DesktopInput* input = nullptr;
    Autoplay* autoplay = nullptr;
    Replayer* replayer = nullptr;
    Recorder* recorder = nullptr;
    EventLog* events = nullptr;
    const std::atomic<bool>* stop = nullptr;
    // Ends the loop after this many frames in all; 0: no end. `framesRun` ran before the loop.
    std::uint64_t frames = 0;
    std::uint64_t framesRun = 0;
    // Unpaced: frames run back to back, undrawn. Stepped: the frame clock moves one step a frame.
    bool unpaced = false;
    bool stepped = false;
    bool debug = false;
    Waiting waiting = Waiting::Sleep;
    // Without a window, wait as a still window does (the frames nothing is due in skipped, the
    // animation's batched), an idle wait ending when work comes in (input, posted work, a busy
    // hook): the tests run the game on the desktop's pacing this way, polled on a fake clock.
    bool idleWithoutWindow = false;
    // Called after each frame's input handling (the daily game, the editor's start page).
    std::function<void()> afterFrame;
    // A daily game under way runs on its own steps (see DailySession), every frame.
    DailySession* daily = nullptr;
    // Called after the event log's look at the frame, before the replay's checks: the daily
    // game's own log hears the board from then on, with or without the event log.
    std::function<void()> afterEvents;
    // Before each frame, ahead of the replay's input; false ends the loop with rc 2 and why.
    std::function<bool(std::string* why)> beforeFrame;
    // Whether the replay's input and checks run yet (a daily game's recording starts mid-run).
    std::function<bool()> replaying;
    // The digest the replay's checks compare, when not the event log's.
    std::function<std::uint64_t()> digest;
  };

  explicit FrameLoop(Parts parts);

  // Runs what is due (a frame, and the owed frames before it), draws, and with Waiting::Sleep
  // waits for the next one. False once the game is over: the window closed, a stop asked for,
  // autoplay or a replay done, the frame count reached, or a replay gone astray (rc() 4, why()).
  bool step();

  // After a step with Waiting::Poll: how long nothing is due unless input comes, in seconds
  // (infinity: nothing at all); 0 while the next pass must look again. A page may sleep that
  // long, waking at the first input.
  double idleFor() const;

  int rc() const { return rc_; }
  const std::string& why() const { return why_; }

 private:
  bool runFrames();
  // Waits (Sleep) or looks whether the wait is over (Poll); false when the window closed.
  bool wait();
  bool pollWait(bool* ended);
  // Without a window: whether input or other work reached the world during a wait.
  bool workArrived() const;
  void logStats(double now);

  Parts p_;
  framepacing::Pacer pacer_;
  std::uint64_t frames_ = 0;
  bool done_ = false;
  bool pageShown_ = false;
  int rc_ = 0;
  std::string why_;
  // A Poll host's wait under way: until `until`, ending early on input when `idle`.
  bool waitingNow_ = false;
  bool idleWait_ = false;
  double until_ = 0;
  std::uint64_t eventsBefore_ = 0;
  framepacing::Wait plan_{0, false};
  double statsFrom_ = 0;
  std::uint64_t statsFrames_ = 0, statsPainted_ = 0, statsPartial_ = 0;
  double statsLongest_ = 0;  // seconds
};
