#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "SyncConfig.h"

namespace orbserver {

struct ServerOptions {
  std::string bind = "127.0.0.1";
  int syncPort = 7538;     // 0: any free port
  int contentPort = 7539;  // 0: any free port
  std::filesystem::path dataDir;
  std::filesystem::path contentDir;
  SyncConfig config;
};

// The two listeners of one process: the sync service and the content server, each on its
// own thread with the HTTP library's worker pool behind it.
class OrbelleServer {
 public:
  // Opens the store and binds both ports; nullptr with `error` set when either fails.
  static std::unique_ptr<OrbelleServer> start(const ServerOptions& options, std::string& error);
  ~OrbelleServer();
  OrbelleServer(const OrbelleServer&) = delete;
  OrbelleServer& operator=(const OrbelleServer&) = delete;

  int syncPort() const;
  int contentPort() const;
  // Stops both listeners and waits for them; safe to call more than once.
  void stop();

 private:
  struct Impl;
  explicit OrbelleServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orbserver
