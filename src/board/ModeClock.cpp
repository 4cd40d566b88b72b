#include "board/ModeClock.h"

#include <algorithm>
#include <cstdint>

#include "scene/system/Log.h"

void ModeClock::start(int nowMs) {
  started_ = true;
  up_ = false;
  leftMs_ = kStartMs;
  lastMs_ = nowMs;
}

void ModeClock::resume(int nowMs, int leftMs) {
  start(nowMs);
  leftMs_ = std::clamp(leftMs, 1, kMaxMs);
}

bool ModeClock::advance(int nowMs, bool stopped) {
  if (!started_ || up_) return false;
  const std::int64_t elapsed = static_cast<std::int64_t>(nowMs) - lastMs_;
  lastMs_ = nowMs;
  if (elapsed < 0) {
    scene::Log::warn("ModeClock===the frame clock went back by ", -elapsed, " ms");
    return false;
  }
  if (stopped) return false;
  leftMs_ = static_cast<int>(std::max<std::int64_t>(0, leftMs_ - elapsed));
  if (leftMs_ > 0) return false;
  up_ = true;
  return true;
}

void ModeClock::gain(int gems) {
  if (!started_ || up_ || gems <= 0) return;
  const std::int64_t more = static_cast<std::int64_t>(gems) * kGainPerGemMs;
  leftMs_ = static_cast<int>(std::min<std::int64_t>(kMaxMs, leftMs_ + more));
}
