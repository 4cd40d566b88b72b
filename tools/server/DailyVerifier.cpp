#include "DailyVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace orbserver {
namespace {

constexpr std::size_t kMaxOutputBytes = 64 * 1024;

struct Run {
  bool started = false;
  bool timedOut = false;
  int status = 0;  // waitpid status
  std::string output;
  std::string why;  // when it did not start
};

// Environment variables passed on from the server's own environment (never from a request).
constexpr const char* kPassedOn[] = {"ORBELLE_RESOURCES", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                                     "LSAN_OPTIONS"};

void setLimit(int resource, rlim_t value) {
  rlimit l{value, value};
  ::setrlimit(resource, &l);
}

using Clock = std::chrono::steady_clock;
// Seconds from the setup, not rounded: the deadline keeps the fraction.
using Deadline = decltype(Clock::now() + std::chrono::duration<double>(1));

// The child's command line and environment, made before fork: after it, only
// async-signal-safe calls.
struct ChildCommand {
  ChildCommand(const VerifierSetup& setup, const std::vector<std::string>& args)
      : work(setup.workDir.string()) {
    argText.push_back(setup.binary.string());
    argText.insert(argText.end(), args.begin(), args.end());
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    envText = {"HOME=" + work, "TMPDIR=" + work, "XDG_DATA_HOME=" + work, "XDG_CONFIG_HOME=" + work,
               "LANG=C"};
    for (const char* name : kPassedOn)
      if (const char* v = std::getenv(name)) envText.push_back(std::string(name) + "=" + v);
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  ChildCommand(const ChildCommand&) = delete;
  ChildCommand& operator=(const ChildCommand&) = delete;

  std::string work;
  std::vector<std::string> argText;
  std::vector<char*> argv;
  std::vector<std::string> envText;
  std::vector<char*> envp;
};

// In the forked child: its own process group, output to the pipe, the limits, then the game.
[[noreturn]] void execChild(ChildCommand& cmd, int devNull, int out, rlim_t cpu, rlim_t memory) {
  ::setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
  if (devNull >= 0) ::dup2(devNull, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::close_range(3, ~0u, 0);
  setLimit(RLIMIT_CPU, cpu);
  if (memory > 0) setLimit(RLIMIT_AS, memory);
  setLimit(RLIMIT_CORE, 0);
  setLimit(RLIMIT_FSIZE, 64u << 20);
  setLimit(RLIMIT_NOFILE, 256);
  // No further processes (the replay needs none; root is exempt from this one).
  setLimit(RLIMIT_NPROC, 0);
  // Below the server's own threads: under load, replays wait, requests do not.
  ::setpriority(PRIO_PROCESS, 0, 10);
  if (::chdir(cmd.work.c_str()) != 0) ::_exit(126);
  ::execve(cmd.argv[0], cmd.argv.data(), cmd.envp.data());
  ::_exit(127);
}

// The child's output, up to its first bytes, until it closes or the deadline passes.
void readOutput(int fd, Deadline deadline, Run& run) {
  bool open = true;
  while (open) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      break;
    }
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    char buf[4096];
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      open = false;
      break;
    }
    if (run.output.size() < kMaxOutputBytes)
      run.output.append(buf, std::min<std::size_t>(static_cast<std::size_t>(got),
                                                   kMaxOutputBytes - run.output.size()));
  }
}

// Waits for the child's end (killed at the deadline) and ends what it left in its group.
void reap(pid_t pid, Deadline deadline, Run& run) {
  if (run.timedOut) ::kill(-pid, SIGKILL);
  // The output is closed: the game is ending. It still gets the deadline to go.
  while (true) {
    const pid_t w = ::waitpid(pid, &run.status, WNOHANG);
    if (w == pid || (w < 0 && errno != EINTR)) break;
    if (Clock::now() >= deadline && !run.timedOut) {
      run.timedOut = true;
      ::kill(-pid, SIGKILL);
    }
    ::usleep(2000);
  }
  // Anything it left in its process group goes with it.
  ::kill(-pid, SIGKILL);
}

Run runChild(const VerifierSetup& setup, const std::vector<std::string>& args) {
  Run run;
  ChildCommand cmd(setup, args);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.why = std::string("no pipe: ") + std::strerror(errno);
    return run;
  }
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const rlim_t cpu = static_cast<rlim_t>(setup.cpuSeconds > 1 ? setup.cpuSeconds : 1);
  const rlim_t memory = static_cast<rlim_t>(setup.memoryBytes);
  const pid_t pid = ::fork();
  if (pid == 0) execChild(cmd, devNull, out[1], cpu, memory);
  ::close(out[1]);
  if (devNull >= 0) ::close(devNull);
  if (pid < 0) {
    ::close(out[0]);
    run.why = std::string("cannot start the game: ") + std::strerror(errno);
    return run;
  }
  run.started = true;
  const Deadline deadline = Clock::now() + std::chrono::duration<double>(setup.wallSeconds);
  readOutput(out[0], deadline, run);
  ::close(out[0]);
  reap(pid, deadline, run);
  return run;
}

std::string lastLines(const std::string& text, std::size_t max = 300) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  if (t.size() > max) t = "..." + t.substr(t.size() - max);
  for (char& c : t)
    if (c == '\n' || c < 32 || c > 126) c = ' ';
  return t;
}

std::string describeEnd(const Run& run) {
  if (run.timedOut) return "stopped after its wall-clock limit";
  if (WIFSIGNALED(run.status)) {
    const int sig = WTERMSIG(run.status);
    if (sig == SIGXCPU || sig == SIGKILL) return "stopped by its CPU-time limit";
    return std::string("ended by signal ") + std::to_string(sig);
  }
  return "exit status " + std::to_string(WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1);
}

}  // namespace

ReplayOutcome replayRecording(const VerifierSetup& setup, std::string_view recording) {
  ReplayOutcome outcome;
  std::string file = (setup.workDir / "recording-XXXXXX").string();
  const int fd = ::mkstemp(file.data());
  if (fd < 0) {
    outcome.detail = std::string("cannot write the recording: ") + std::strerror(errno);
    return outcome;
  }
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < recording.size()) {
    const ssize_t n = ::write(fd, recording.data() + done, recording.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done != recording.size()) {
    ::unlink(file.c_str());
    outcome.detail = "cannot write the recording whole";
    return outcome;
  }
  const Run run = runChild(setup, {"--replay", file});
  ::unlink(file.c_str());
  if (!run.started) {
    outcome.detail = run.why;
    return outcome;
  }
  const bool exited = !run.timedOut && WIFEXITED(run.status);
  const int code = exited ? WEXITSTATUS(run.status) : -1;
  outcome.detail = describeEnd(run) + ": " + lastLines(run.output);
  if (code == 4) {
    outcome.kind = ReplayOutcome::Kind::WentAnotherWay;
    return outcome;
  }
  if (code == 2) {
    outcome.kind = ReplayOutcome::Kind::Malformed;
    return outcome;
  }
  if (code != 0) return outcome;
  // "daily: YYYY-MM-DD score N", the replay's own account of the game it played.
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("daily: ", 0) != 0) continue;
    std::istringstream w(line.substr(7));
    std::string date, word;
    long long score = -1;
    if (w >> date >> word >> score && word == "score" && score >= 0 && score <= 2147483647) {
      outcome.kind = ReplayOutcome::Kind::Replayed;
      outcome.date = date;
      outcome.score = static_cast<int>(score);
      return outcome;
    }
  }
  outcome.detail = "the replay reported no daily score: " + lastLines(run.output);
  return outcome;
}

std::optional<std::string> verifierVersion(const VerifierSetup& setup, std::string& why) {
  const Run run = runChild(setup, {"--version"});
  if (!run.started) {
    why = run.why;
    return std::nullopt;
  }
  if (run.timedOut || !WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
    why = setup.binary.string() + " --version: " + describeEnd(run);
    return std::nullopt;
  }
  // "orbelle 0.1.0": the last word of the first line.
  std::string first = run.output.substr(0, run.output.find('\n'));
  const std::size_t space = first.rfind(' ');
  std::string version = space == std::string::npos ? first : first.substr(space + 1);
  if (version.empty()) {
    why = setup.binary.string() + " --version printed nothing";
    return std::nullopt;
  }
  return version;
}

}  // namespace orbserver
