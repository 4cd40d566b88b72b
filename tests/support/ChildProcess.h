#pragma once

// A program the test starts, with its output in a file; ended (SIGTERM, then SIGKILL) when the
// object goes. Only the process started here is ever signalled.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ChildProcess {
 public:
  // argv[0] is the program; stdout and stderr go to `output`.
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& output);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  bool running();
  // SIGTERM and the exit status (-1 when it died of a signal or was never started).
  int stop();
  // What it has written so far.
  std::string output() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_;
  bool reaped_ = false;
  int status_ = -1;
};

// True once something accepts connections on the loopback port, false after `timeout`.
bool waitForPort(int port, std::chrono::milliseconds timeout);

// The program's exit status and everything it wrote, run to its end.
struct RunResult {
  int exitCode = -1;
  std::string output;
};
RunResult runToEnd(const std::vector<std::string>& argv, const std::filesystem::path& output);

// Whether a program of that name is in a folder on PATH (a test that needs it skips without).
bool onPath(const std::string& program);

// Whether `done` came true within `limit`, looked at every 10 ms.
template <typename Fn>
bool within(std::chrono::milliseconds limit, Fn done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace testsupport
