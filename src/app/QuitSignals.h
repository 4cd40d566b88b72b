#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Ctrl+C, SIGTERM and a hang-up (unless ignored from the start, as under nohup) are taken by one
// thread that waits for them, not by a handler: a game
// waiting for input then hears of them at once (the waker ends the wait) instead of waking
// every few milliseconds to look at a flag. Made before any other thread starts, as every
// thread started later inherits the blocked signals; programs the game starts get them back.
class QuitSignals {
 public:
  explicit QuitSignals(std::atomic<bool>& stop);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // Called from the signal thread after the stop flag is set; empty: nothing to wake.
  void setWaker(std::function<void()> waker);

 private:
  void run();

  std::atomic<bool>& stop_;
  std::atomic<bool> ending_{false};
  std::mutex mutex_;
  std::function<void()> waker_;
  std::thread thread_;
  bool blocked_ = false;
};
