#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerTestSupport.h"

extern char** environ;

namespace server_test {

// A program run with its stderr in a file; killed with SIGKILL when still running at the end.
class ChildProgram {
 public:
  ChildProgram(const std::filesystem::path& binary, const std::vector<std::string>& args,
               const std::filesystem::path& errFile, bool asUser = false)
      : errFile_(errFile) {
    std::vector<std::string> all;
    // Root may not run the database server; the tests run it as the postgres user then.
    if (asUser) all = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    all.push_back(binary.string());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProgram() {
    if (pid_ > 0) kill();
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // False once the program has ended.
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  }
  std::string errors() const { return readFile(errFile_); }
  // Waits for the program to end on its own; its exit status, or -1.
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  void terminate() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    wait();
  }

 private:
  std::filesystem::path errFile_;
  pid_t pid_ = -1;
};

// orbelle-server as its own process on free loopback ports; `prefix` runs it through another
// program (such as prlimit), `extra` adds options.
class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& dataDir, const std::string& database,
                const std::filesystem::path& errFile, const std::vector<std::string>& prefix = {},
                const std::vector<std::string>& extra = {})
      : program_(prefix.empty() ? std::filesystem::path(ORBELLE_SERVER_BINARY)
                                : std::filesystem::path(prefix.front()),
                 arguments(dataDir, database, prefix, extra), errFile) {
    // The start line names the ports chosen.
    const std::string marker = "sync service on http://127.0.0.1:";
    const std::string contentMarker = "content server on http://127.0.0.1:";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (program_.running() && std::chrono::steady_clock::now() < until) {
      const std::string text = program_.errors();
      const std::size_t at = text.find(marker);
      const std::size_t cat = text.find(contentMarker);
      if (at != std::string::npos && cat != std::string::npos &&
          text.find('/', cat + contentMarker.size()) != std::string::npos) {
        syncPort_ = std::stoi(text.substr(at + marker.size()));
        contentPort_ = std::stoi(text.substr(cat + contentMarker.size()));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool ok() const { return syncPort_ > 0; }
  int syncPort() const { return syncPort_; }
  int contentPort() const { return contentPort_; }
  pid_t pid() const { return program_.pid(); }
  bool running() { return program_.running(); }
  std::string errors() const { return program_.errors(); }
  void kill() { program_.kill(); }
  void terminate() { program_.terminate(); }

 private:
  static std::vector<std::string> arguments(const std::filesystem::path& dataDir,
                                            const std::string& database,
                                            const std::vector<std::string>& prefix,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> args;
    if (!prefix.empty()) {
      args.assign(prefix.begin() + 1, prefix.end());
      args.push_back(ORBELLE_SERVER_BINARY);
    }
    for (const std::string& a :
         {std::string("--sync-port"), std::string("0"), std::string("--content-port"),
          std::string("0"), std::string("--data"), dataDir.string(), std::string("--content"),
          sampleContent().string(), std::string("--database"), database}) {
      args.push_back(a);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  ChildProgram program_;
  int syncPort_ = 0;
  int contentPort_ = 0;
};

}  // namespace server_test
