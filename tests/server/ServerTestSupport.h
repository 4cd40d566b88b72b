#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "OrbelleServer.h"
#include "ServerLog.h"

namespace server_test {

inline std::filesystem::path sampleContent() {
  return std::filesystem::path(ORBELLE_SOURCE_DIR) / "tools/server/content";
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("orbelle-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Collects the server's log lines while alive; the request threads write them.
class ServerLogCapture {
 public:
  ServerLogCapture() {
    previous_ = orbserver::ServerLog::setSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~ServerLogCapture() { orbserver::ServerLog::setSink(std::move(previous_)); }
  ServerLogCapture(const ServerLogCapture&) = delete;
  ServerLogCapture& operator=(const ServerLogCapture&) = delete;

  bool contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  orbserver::ServerLog::Sink previous_;
};

// Both services on free loopback ports, with a data folder of their own.
class RunningServer {
 public:
  explicit RunningServer(orbserver::SyncConfig config = {},
                         std::filesystem::path content = sampleContent(),
                         std::optional<std::filesystem::path> data = std::nullopt,
                         std::string database = {}) {
    orbserver::ServerOptions options;
    options.database = std::move(database);
    options.syncPort = 0;
    options.contentPort = 0;
    options.dataDir = data ? *data : data_.path();
    options.contentDir = std::move(content);
    options.config = std::move(config);
    std::string error;
    server_ = orbserver::OrbelleServer::start(options, error);
    EXPECT_TRUE(server_) << error;
  }
  // Any options; the ports are free ones and the data folder is the server's own unless given.
  explicit RunningServer(orbserver::ServerOptions options) {
    options.syncPort = 0;
    options.contentPort = 0;
    if (options.dataDir.empty()) options.dataDir = data_.path();
    if (options.contentDir.empty()) options.contentDir = sampleContent();
    std::string error;
    server_ = orbserver::OrbelleServer::start(options, error);
    EXPECT_TRUE(server_) << error;
  }
  bool ok() const { return server_ != nullptr; }
  int syncPort() const { return server_ ? server_->syncPort() : 0; }
  int contentPort() const { return server_ ? server_->contentPort() : 0; }
  void stop() {
    if (server_) server_->stop();
  }

 private:
  TempDir data_;
  std::unique_ptr<orbserver::OrbelleServer> server_;
};

// Takes every descriptor the process may still open (its soft limit lowered near what is open
// first, so that is quick), for as long as it lives.
class DescriptorsTaken {
 public:
  DescriptorsTaken() {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    long highest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
      highest = std::max(highest, std::strtol(entry.path().filename().c_str(), nullptr, 10));
    }
    rlimit low = saved_;
    low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, static_cast<rlim_t>(highest + 64));
    lowered_ = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    while (true) {
      const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        full_ = errno == EMFILE;
        break;
      }
      fds_.push_back(fd);
    }
  }
  ~DescriptorsTaken() {
    for (int fd : fds_) ::close(fd);
    if (lowered_) ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorsTaken(const DescriptorsTaken&) = delete;
  DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;
  bool ok() const { return full_; }

 private:
  rlimit saved_{};
  bool lowered_ = false;
  bool full_ = false;
  std::vector<int> fds_;
};

struct RawReply {
  int status = 0;  // 0: no status line came back
  std::string text;
};

// Sends bytes as they are (the HTTP client libraries tidy up what tests want to be wrong) and
// reads one response.
inline RawReply rawRequest(int port, std::string_view bytes) {
  RawReply reply;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return reply;
  timeval timeout{};
  timeout.tv_sec = 5;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    // Read one response: its headers and as many body bytes as announced (none for HEAD).
    const bool head = bytes.rfind("HEAD ", 0) == 0;
    char buffer[4096];
    while (true) {
      const std::size_t end = reply.text.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::size_t length = 0;
        const std::size_t at = reply.text.find("Content-Length: ");
        if (at != std::string::npos && at < end) length = std::stoul(reply.text.substr(at + 16));
        if (head || reply.text.size() >= end + 4 + length) break;
      }
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      reply.text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (reply.text.rfind("HTTP/1.1 ", 0) == 0 && reply.text.size() >= 12)
    reply.status = std::stoi(reply.text.substr(9, 3));
  return reply;
}

// One request line plus the headers every request needs.
inline std::string rawGet(std::string_view method, std::string_view target) {
  return std::string(method) + " " + std::string(target) +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

}  // namespace server_test
