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

// orbelle-server as its own process on free loopback ports.
class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& dataDir, const std::string& database,
                const std::filesystem::path& errFile)
      : program_(ORBELLE_SERVER_BINARY,
                 {"--sync-port", "0", "--content-port", "0", "--data", dataDir.string(),
                  "--content", sampleContent().string(), "--database", database},
                 errFile) {
    // The start line names the port chosen.
    const std::string marker = "sync service on http://127.0.0.1:";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (program_.running() && std::chrono::steady_clock::now() < until) {
      const std::string text = program_.errors();
      const std::size_t at = text.find(marker);
      if (at != std::string::npos && text.find('/', at + marker.size()) != std::string::npos) {
        syncPort_ = std::stoi(text.substr(at + marker.size()));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool ok() const { return syncPort_ > 0; }
  int syncPort() const { return syncPort_; }
  std::string errors() const { return program_.errors(); }
  void kill() { program_.kill(); }
  void terminate() { program_.terminate(); }

 private:
  ChildProgram program_;
  int syncPort_ = 0;
};

}  // namespace server_test
