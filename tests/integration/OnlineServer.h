#pragma once

// orbelle-server as its own process for the tests that play the game against it.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <thread>

#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/OfflineGame.h"

namespace integration_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const fs::path kServerBinary = ORBELLE_SERVER_BINARY;
// The content the build puts next to the server, with its promotion icon.
inline const fs::path kContent = kServerBinary.parent_path() / "content";

inline size_t countLines(const std::string& log, const std::string& part) {
  size_t n = 0;
  for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
  return n;
}

// Frames as the desktop loop runs them, against a server answering in real time, until `done`,
// for at most `limit`.
template <class Pred>
bool runUntil(testsupport::OfflineGame& game, Pred done, std::chrono::seconds limit = 15s) {
  constexpr double kFrame = 1.0 / 60.0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    game.hw.step(1, kFrame);
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// orbelle-server on two loopback ports nobody else holds, with a data folder of its own.
class ServerProcess {
 public:
  ServerProcess(const fs::path& folder, const fs::path& content, const fs::path& config) {
    for (int attempt = 0; attempt < 3 && !up_; ++attempt) {
      syncPort_ = services_test::LoopbackServer::closedPort();
      contentPort_ = services_test::LoopbackServer::closedPort();
      log_ = folder / ("server-" + std::to_string(attempt) + ".log");
      process_ = std::make_unique<testsupport::ChildProcess>(
          std::vector<std::string>{kServerBinary.string(), "--bind", "127.0.0.1", "--sync-port",
                                   std::to_string(syncPort_), "--content-port",
                                   std::to_string(contentPort_), "--data",
                                   (folder / "server-data").string(), "--content", content.string(),
                                   "--config", config.string()},
          log_);
      up_ = process_->started() && testsupport::waitForPort(syncPort_, 5s) &&
            testsupport::waitForPort(contentPort_, 5s) && process_->running();
      // A port taken between the choice and the start: another pair.
      if (!up_) process_->stop();
    }
  }
  bool up() const { return up_; }
  int syncPort() const { return syncPort_; }
  std::string contentBase() const {
    return "http://127.0.0.1:" + std::to_string(contentPort_) + "/";
  }
  std::string log() const { return process_ ? process_->output() : std::string(); }
  // Lines of content requests for a path that were answered with the file.
  size_t served(const std::string& path) const { return countLines(log(), "GET " + path + " 200"); }

 private:
  int syncPort_ = 0;
  int contentPort_ = 0;
  fs::path log_;
  std::unique_ptr<testsupport::ChildProcess> process_;
  bool up_ = false;
};

}  // namespace integration_test
