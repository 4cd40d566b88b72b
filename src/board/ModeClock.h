#pragma once

// The timed game's clock, in milliseconds of the frame clock so that a recording replays it to
// the millisecond. It starts full; every gem that leaves the board in an explosion adds half a
// second, never above the start value; it stands still while the board is paused or a window
// is over it; once it reaches 0 it stays there and gains nothing more.
class ModeClock {
 public:
  static constexpr int kStartMs = 60000;
  static constexpr int kMaxMs = 60000;
  static constexpr int kGainPerGemMs = 500;

  // Full, running from frame time nowMs.
  void start(int nowMs);
  // Running from frame time nowMs with leftMs left (a kept game's clock), within 1 ms and the cap.
  void resume(int nowMs, int leftMs);
  // Brings the clock to nowMs. The time since the last call comes off unless `stopped` (paused,
  // a window open). True on the call that reaches 0.
  bool advance(int nowMs, bool stopped);
  // gems left the board: half a second each, up to the cap. Nothing once the time is up or
  // before the clock was started.
  void gain(int gems);

  bool started() const { return started_; }
  bool up() const { return up_; }
  int leftMs() const { return leftMs_; }
  // The frame time, in ms, at which the clock reaches 0 if nothing stops it or adds to it.
  long long endsAtMs() const { return static_cast<long long>(lastMs_) + leftMs_; }
  // Whole seconds as shown: rounded up, so 0 shows only once the time is up.
  int shownSeconds() const { return (leftMs_ + 999) / 1000; }
  // The share of the full clock left, 0 … 1.
  float fraction() const { return static_cast<float>(leftMs_) / static_cast<float>(kMaxMs); }

 private:
  bool started_ = false;
  bool up_ = false;
  int leftMs_ = kStartMs;
  int lastMs_ = 0;
};
