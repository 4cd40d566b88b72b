/*
 * Starts programs with posix_spawn, sends their output to a file and collects their exit status.
 * ChildProcess keeps a program running beside the test and polls it without blocking, while
 * runToEnd waits for it to finish. Both go through the same spawn helper and read the output back
 * from the file.
 */
#include "support/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

// Returns the child's pid, or -1 when there is no program or it can't be started.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& output) {
  if (argv.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added: stdout must already be the file when stderr is made a
  // copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int exitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& output)
    : pid_(spawn(argv, output)), output_(output) {}

ChildProcess::~ChildProcess() {
  stop();
}

// WNOHANG makes waitpid return 0 while the child lives. Once it returns the pid, the child is
// reaped and the system may reuse that number, so reaped_ bars any further wait or signal.
bool ChildProcess::running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    status_ = exitCodeOf(status);
    return false;
  }
  return true;
}

int ChildProcess::stop() {
  if (pid_ <= 0) return -1;
  // A child that ended by itself, or was stopped before, gets no signal; its stored status is
  // returned.
  if (!running()) return status_;
  ::kill(pid_, SIGTERM);
  // Up to 500 waits of 10 ms give the child about 5 s to end on SIGTERM.
  for (int i = 0; i < 500 && running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (running()) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    status_ = -1;
  }
  return status_;
}

std::string ChildProcess::output() const {
  return readAll(output_);
}

bool waitForPort(int port, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each attempt takes a new socket, since one whose connect failed can't be reliably reused.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

RunResult runToEnd(const std::vector<std::string>& argv, const std::filesystem::path& output) {
  RunResult r;
  const pid_t pid = spawn(argv, output);
  if (pid <= 0) return r;
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exitCode = exitCodeOf(status);
  r.output = readAll(output);
  return r;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string dirs = path;
  size_t from = 0;
  while (from <= dirs.size()) {
    // The last folder has no ':' after it, so npos is cut to the length: "/bin:/usr/bin" yields 0
    // to 4, then 5 to 13, and from = 14 ends the loop.
    const size_t to = std::min(dirs.find(':', from), dirs.size());
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(dirs.substr(from, to - from)) / program, ec))
      return true;
    from = to + 1;
  }
  return false;
}

}  // namespace testsupport
