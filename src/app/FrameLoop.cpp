#include "app/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/Autoplay.h"
#include "app/DailySession.h"
#include "app/DesktopInput.h"
#include "app/EventLog.h"
#include "app/Recording.h"
#include "app/Replay.h"
#include "scene/core/World.h"
#include "scene/host/Window.h"
#include "scene/render/Renderer.h"
#include "scene/sound/Audio.h"
#include "scene/system/Log.h"

using framepacing::kFrame;

FrameLoop::FrameLoop(Parts parts)
    : p_(std::move(parts)),
      pacer_(p_.clock.now()),
      frames_(p_.framesRun),
      statsFrom_(pacer_.next()) {}

bool FrameLoop::step() {
  if (done_) return false;
  if (waitingNow_) {
    bool over = false;
    if (!pollWait(&over)) {
      done_ = true;
      return false;
    }
    if (!over) return true;
  }
  if (!runFrames()) {
    done_ = true;
    return false;
  }
  if (p_.unpaced) return true;
  if (!wait()) {
    done_ = true;
    return false;
  }
  return true;
}

bool FrameLoop::runFrames() {
  scene::World& world = p_.world;
  auto replaying = [this] { return p_.replayer && (!p_.replaying || p_.replaying()); };
  const double began = p_.clock.now();
  for (;;) {
    if ((p_.stop && p_.stop->load()) || (p_.autoplay && p_.autoplay->done()) ||
        (replaying() && p_.replayer->done()))
      return false;
    if (p_.autoplay) p_.autoplay->beforeFrame();
    if (p_.beforeFrame && !p_.beforeFrame(&why_)) {
      rc_ = 2;
      return false;
    }
    if (replaying() && !p_.replayer->beforeFrame(&why_)) {
      rc_ = 4;
      return false;
    }
    if (p_.input) p_.input->beforeFrame();
    // The n-th frame at n steps: one rounding, however long the game. A daily game runs on its
    // own steps from its start; after it, the clock never goes back.
    const bool daily = p_.daily && p_.daily->active();
    // An owed frame's time came before the input the wait woke for: that input goes to the frame
    // at the clock's time, as it would with every frame run.
    world.holdPointerQueue(pacer_.owedFrames() > 0);
    world.runFrame(daily
                       ? p_.daily->nextFrameTime()
                       : std::max(p_.stepped ? static_cast<double>(world.frameCount() + 1) * kFrame
                                             : pacer_.frameTime(p_.clock.now()),
                                  world.time()));
    if (p_.input) p_.input->afterFrame();
    if (p_.afterFrame) p_.afterFrame();
    if (p_.events) p_.events->afterFrame();
    if (p_.recorder) p_.recorder->afterFrame(p_.events->digest());
    if (p_.afterEvents) p_.afterEvents();
    const std::uint64_t digest = p_.digest ? p_.digest() : p_.events ? p_.events->digest() : 0;
    if (replaying() && !p_.replayer->afterFrame(digest, &why_)) {
      rc_ = 4;
      return false;
    }
    if (p_.frames && ++frames_ >= p_.frames) return false;
    if (p_.unpaced) return true;
    // Owed frames run straight on, undrawn.
    if (pacer_.ranOwed()) continue;
    // The game's first page shows once it is whole: a page built in this frame sets itself up
    // (its captions, which buttons show) when it starts, in the next frame, run at once.
    if (p_.window && !pageShown_ && world.hasUnstarted()) continue;
    break;
  }
  p_.renderer.drawIfChanged(world);
  if (p_.renderer.lastQuadCount() > 0) pageShown_ = true;
  if (p_.audio && !p_.audio->attached() && p_.renderer.framesDrawn() > 0)
    p_.audio->attach(scene::openMixerAudio());
  if (p_.debug) {
    const double now = p_.clock.now();
    statsLongest_ = std::max(statsLongest_, now - began);
    logStats(now);
  }
  return true;
}

bool FrameLoop::wait() {
  scene::World& world = p_.world;
  scene::Window* window = p_.window;
  // Frames in which nothing is due are not run: wait for input up to the frame in which the
  // next handler, timer, tween or routine comes due; while only display animation is due, its
  // frames run in short batches. A recording needs every frame on time, and so do a
  // controller's held direction, which repeats without sending events, and autoplay and
  // replays, which act from inside frames.
  const bool mayIdle = (window || p_.idleWithoutWindow) && !p_.stepped &&
                       !(p_.daily && p_.daily->active()) && !p_.autoplay && !p_.replayer &&
                       !(p_.input && p_.input->wantsFrames());
  const double now = p_.clock.now();
  scene::World::Wakes wakes;
  if (mayIdle) wakes = world.nextWakes();
  plan_ = pacer_.afterDraw(now, mayIdle ? &wakes : nullptr);
  if (p_.waiting == Waiting::Poll) {
    // Looked at from the next pass on.
    waitingNow_ = true;
    idleWait_ = plan_.until > pacer_.next();
    until_ = plan_.until;
    eventsBefore_ = window ? window->eventsHandled() : 0;
    return true;
  }
  if (!window) {
    std::this_thread::sleep_for(std::chrono::duration<double>(plan_.until - now));
  } else if (plan_.until > pacer_.next()) {
    if (!window->pumpEvents(world, plan_.until - now, true)) return false;
    const double goOn = pacer_.woke(p_.clock.now());
    const double woke = p_.clock.now();
    if (goOn > woke && !window->pumpEvents(world, goOn - woke)) return false;
  } else if (!window->pumpEvents(world, plan_.until - now)) {
    return false;
  }
  return true;
}

// The same waits as the sleeping host's, looked at once a pass: an idle wait ends with the
// first input or at its time, and then goes on to where the pacer says; a short one at its time.
bool FrameLoop::pollWait(bool* ended) {
  *ended = false;
  scene::Window* window = p_.window;
  if (window && !window->pumpEvents(p_.world)) return false;
  const double now = p_.clock.now();
  // A time within a microsecond of the wait's end is its end: a frame's time summed up another
  // way may come out a rounding short of it.
  const auto over = [now](double until) { return now >= until - 1e-6; };
  if (idleWait_) {
    const bool input =
        window ? window->eventsHandled() != eventsBefore_ : p_.idleWithoutWindow && workArrived();
    if (!input && !over(until_)) return true;
    idleWait_ = false;
    until_ = pacer_.woke(now);
  }
  if (!over(until_)) return true;
  waitingNow_ = false;
  *ended = true;
  return true;
}

bool FrameLoop::workArrived() const {
  // Nothing was due when the wait began; anything due now came from outside the frames.
  return p_.world.nextWakes().firm <= p_.world.time();
}

double FrameLoop::idleFor() const {
  if (done_ || !waitingNow_ || !idleWait_) return 0;
  return std::max(0.0, until_ - p_.clock.now());
}

void FrameLoop::logStats(double now) {
  // With --debug: what the loop did over each ten seconds of a window's play.
  if (!p_.window || now - statsFrom_ < 10) return;
  const double span = now - statsFrom_;
  const scene::World& world = p_.world;
  const scene::Renderer& renderer = p_.renderer;
  scene::Log::debug(
      "frames: ", static_cast<double>(world.frameCount() - statsFrames_) / span, " run/s, ",
      static_cast<double>(renderer.paintedFrames() - statsPainted_) / span, " painted/s, ",
      static_cast<double>(renderer.partialFrames() - statsPartial_) / span,
      " partial/s (damage only, or nothing to paint), longest pass ", statsLongest_ * 1000,
      " ms (frames run and drawn between two waits)");
  statsFrom_ = now;
  statsLongest_ = 0;
  statsFrames_ = world.frameCount();
  statsPainted_ = renderer.paintedFrames();
  statsPartial_ = renderer.partialFrames();
}
