#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "DailyService.h"
#include "SyncConfig.h"

namespace orbserver {

struct ServerOptions {
  std::string bind = "127.0.0.1";
  int syncPort = 7538;     // 0: any free port
  int contentPort = 7539;  // 0: any free port
  std::filesystem::path dataDir;
  std::filesystem::path contentDir;
  // Empty: DATA/sync.sqlite3; else a postgresql:// URI or sqlite:PATH (see openStore).
  std::string database;
  int storeConnections = 8;  // PostgreSQL connections kept per process
  int workers = 8;           // event-loop threads per service
  int connectionsPerAddress = 64;
  int maxConnections = 4000;         // per service
  int requestDeadlineSeconds = 10;   // to send a whole request
  int exchangeDeadlineSeconds = 60;  // for a whole request and its reply
  // The request deadline in a full table; it shortens towards this from half full on.
  int pressureDeadlineSeconds = 1;
  SyncConfig config;
  // The origin (scheme://host:port) of a page whose scripts may read both services' replies:
  // the browser build served from elsewhere. Empty: none.
  std::string allowOrigin;
  DailyOptions daily;  // the daily challenge's verifier (its results: DATA/daily.sqlite3)
};

// The two listeners of one process: the sync service and the content server. Each is an
// event-driven HTTP daemon with a few threads, so slow clients cost a socket, not a worker.
class OrbelleServer {
 public:
  // Opens the store and binds both ports; nullptr with `error` set when either fails.
  static std::unique_ptr<OrbelleServer> start(const ServerOptions& options, std::string& error);
  ~OrbelleServer();
  OrbelleServer(const OrbelleServer&) = delete;
  OrbelleServer& operator=(const OrbelleServer&) = delete;

  int syncPort() const;
  int contentPort() const;
  std::string storeDescription() const;
  // Stops both listeners and waits for them; safe to call more than once.
  void stop();

  struct Impl;

 private:
  explicit OrbelleServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orbserver
