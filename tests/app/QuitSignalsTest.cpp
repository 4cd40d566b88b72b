#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/QuitSignals.h"

namespace {

bool blockedHere(int sig) {
  sigset_t now;
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, sig) == 1;
}

template <typename Done>
bool waitFor(Done done) {
  for (int i = 0; i < 1000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return done();
}

// Run alone in a child process: a signal sent to the process must find no other thread of a
// test run that would take it. Returns the first step that went wrong, 0 if none.
int quitSignalRoundTrip() {
  auto fail = [](int step, const char* what) {
    std::fprintf(stderr, "step %d: %s\n", step, what);
    return step;
  };
  if (blockedHere(SIGTERM)) return fail(1, "SIGTERM blocked before");
  std::atomic<bool> stop{false};
  std::atomic<int> wakes{0};
  {
    QuitSignals signals(stop);
    signals.setWaker([&wakes] { ++wakes; });
    if (!blockedHere(SIGTERM) || !blockedHere(SIGINT)) return fail(2, "not blocked here");
    bool blockedInLaterThread = false;
    std::thread([&] { blockedInLaterThread = blockedHere(SIGTERM); }).join();
    if (!blockedInLaterThread) return fail(3, "a later thread can take SIGTERM");

    ::kill(getpid(), SIGTERM);
    if (!waitFor([&] { return wakes.load() == 1; }) || !stop) return fail(4, "SIGTERM unheard");
    stop = false;
    ::kill(getpid(), SIGINT);
    if (!waitFor([&] { return wakes.load() == 2; }) || !stop) return fail(5, "SIGINT unheard");
    stop = false;
    ::kill(getpid(), SIGHUP);
    if (!waitFor([&] { return wakes.load() == 3; }) || !stop) return fail(8, "SIGHUP unheard");
    // With no waker (the window gone) the flag is still set.
    signals.setWaker(nullptr);
    stop = false;
    ::kill(getpid(), SIGTERM);
    if (!waitFor([&] { return stop.load(); }) || wakes != 3) return fail(6, "flag without waker");
  }
  if (blockedHere(SIGTERM) || blockedHere(SIGINT)) return fail(7, "still blocked after");
  return 0;
}

// SIGTERM and Ctrl+C set the stop flag and wake the game's wait, every time; threads started
// meanwhile never take them; afterwards the signals are as they were.
TEST(QuitSignals, EachQuitSignalSetsTheFlagAndWakesTheWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(quitSignalRoundTrip()), ::testing::ExitedWithCode(0), "");
}

// A game started under nohup leaves hang-ups ignored: one neither stops it nor kills it.
int ignoredHangUp() {
  ::signal(SIGHUP, SIG_IGN);
  std::atomic<bool> stop{false};
  QuitSignals signals(stop);
  if (blockedHere(SIGHUP)) return 1;
  ::kill(getpid(), SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return stop ? 2 : 0;
}

TEST(QuitSignals, AHangUpIgnoredFromTheStartStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ignoredHangUp()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
