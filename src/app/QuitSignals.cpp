#include "app/QuitSignals.h"

#include <pthread.h>
#include <signal.h>

#include <cstring>

#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace {
// A game started to ignore hang-ups (nohup) keeps ignoring them.
bool hangUpIgnored() {
  static const bool ignored = [] {
    struct sigaction old {};
    return sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
  }();
  return ignored;
}

sigset_t quitSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // The terminal that started the game hangs up when the desktop logs out.
  if (!hangUpIgnored()) sigaddset(&set, SIGHUP);
  return set;
}
}  // namespace

QuitSignals::QuitSignals(std::atomic<bool>& stop) : stop_(stop) {
  if constexpr (scene::kBrowser) {
    scene::Log::info("quit signals: none in the browser, the page ends the game");
    return;
  }
  const sigset_t set = quitSet();
  if (const int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0) {
    scene::Log::warn("quit signals: cannot block them (", std::strerror(rc), ")");
    return;
  }
  blocked_ = true;
  thread_ = std::thread([this] { run(); });
}

QuitSignals::~QuitSignals() {
  if constexpr (scene::kBrowser) return;  // nothing started
  if (thread_.joinable()) {
    ending_ = true;
    // Its own wait ends on a signal meant for it alone.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
  }
  if (blocked_) {
    const sigset_t set = quitSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

void QuitSignals::setWaker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

void QuitSignals::run() {
  const sigset_t set = quitSet();
  while (!ending_) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0 || ending_) continue;
    stop_ = true;
    // stop_ is already set when the waker runs. The lock makes setWaker wait for a running call,
    // so the waker must not call setWaker itself.
    std::lock_guard lock(mutex_);
    if (waker_) waker_();
  }
}
