#include "OrbelleServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ContentFiles.h"
#include "ProgressStore.h"
#include "ServerLog.h"
#include "SyncService.h"

namespace orbserver {
namespace {

// Both services answer every method themselves, so a refused one still gets its log line.
constexpr const char* kAnyPath = R"([\s\S]*)";
constexpr time_t kReadTimeoutSeconds = 5;
constexpr time_t kWriteTimeoutSeconds = 5;
// What the request log line of the request being answered on this thread says.
thread_local std::string t_note;

void apply(const HttpReply& reply, httplib::Response& res) {
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  res.set_content(reply.body, reply.contentType);
  t_note = reply.note;
}

template <class Handler>
void routeAll(httplib::Server& server, Handler handler) {
  auto h = [handler](const httplib::Request& req, httplib::Response& res) { handler(req, res); };
  server.Get(kAnyPath, h);
  server.Post(kAnyPath, h);
  server.Put(kAnyPath, h);
  server.Patch(kAnyPath, h);
  server.Delete(kAnyPath, h);
  server.Options(kAnyPath, h);
}

void configure(httplib::Server& server, const char* name) {
  server.set_read_timeout(kReadTimeoutSeconds, 0);
  server.set_write_timeout(kWriteTimeoutSeconds, 0);
  server.set_keep_alive_timeout(5);
  server.set_payload_max_length(kMaxSyncBodyBytes);
  server.set_logger([name](const httplib::Request& req, const httplib::Response& res) {
    std::string note = std::move(t_note);
    t_note.clear();
    if (note.empty() && res.status >= 400) note = "refused by the HTTP layer";
    ServerLog::line(name, " ", req.remote_addr, " ", ServerLog::printable(req.method, 16), " ",
                    ServerLog::printable(req.target), " ", res.status, " ", note);
  });
  server.set_exception_handler(
      [name](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("internal error\n", "text/plain; charset=utf-8");
        t_note = std::string(name) + ": a handler threw";
      });
}

}  // namespace

struct OrbelleServer::Impl {
  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<SyncService> sync;
  std::filesystem::path contentRoot;
  httplib::Server syncServer;
  httplib::Server contentServer;
  int syncPort = 0;
  int contentPort = 0;
  std::thread syncThread;
  std::thread contentThread;
  std::atomic<bool> syncEnded{false};
  std::atomic<bool> contentEnded{false};
  bool stopped = false;
};

OrbelleServer::OrbelleServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OrbelleServer::~OrbelleServer() {
  stop();
}

int OrbelleServer::syncPort() const {
  return impl_->syncPort;
}
int OrbelleServer::contentPort() const {
  return impl_->contentPort;
}

namespace {
int bindPort(httplib::Server& server, const std::string& host, int port) {
  if (port == 0) return server.bind_to_any_port(host);
  return server.bind_to_port(host, port) ? port : -1;
}
}  // namespace

std::unique_ptr<OrbelleServer> OrbelleServer::start(const ServerOptions& options,
                                                    std::string& error) {
  if (options.syncPort < 0 || options.syncPort > 65535 || options.contentPort < 0 ||
      options.contentPort > 65535) {
    error = "ports lie in 0..65535";
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options.contentDir, ec)) {
    error = "content folder " + options.contentDir.string() + " is not a folder";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->store = ProgressStore::open(options.dataDir / "sync.sqlite3", error);
  if (!impl->store) return nullptr;
  impl->contentRoot = options.contentDir;
  impl->sync = std::make_unique<SyncService>(options.config, *impl->store, options.contentDir);

  SyncService* sync = impl->sync.get();
  configure(impl->syncServer, "sync");
  routeAll(impl->syncServer, [sync](const httplib::Request& req, httplib::Response& res) {
    const std::string target = req.target;
    apply(sync->handle(req.method, target, req.get_header_value("Content-Type"), req.body), res);
  });
  const std::filesystem::path root = options.contentDir;
  configure(impl->contentServer, "content");
  routeAll(impl->contentServer, [root](const httplib::Request& req, httplib::Response& res) {
    apply(serveContent(root, req.method, req.target), res);
  });

  impl->syncPort = bindPort(impl->syncServer, options.bind, options.syncPort);
  if (impl->syncPort <= 0) {
    error = "cannot listen on " + options.bind + ":" + std::to_string(options.syncPort);
    return nullptr;
  }
  impl->contentPort = bindPort(impl->contentServer, options.bind, options.contentPort);
  if (impl->contentPort <= 0) {
    error = "cannot listen on " + options.bind + ":" + std::to_string(options.contentPort);
    return nullptr;
  }
  Impl* raw = impl.get();
  impl->syncThread = std::thread([raw] {
    raw->syncServer.listen_after_bind();
    raw->syncEnded = true;
  });
  impl->contentThread = std::thread([raw] {
    raw->contentServer.listen_after_bind();
    raw->contentEnded = true;
  });
  // The library ignores a stop that comes before its accept loop runs; wait for both loops so
  // that stop() always ends them.
  while ((!raw->syncServer.is_running() && !raw->syncEnded) ||
         (!raw->contentServer.is_running() && !raw->contentEnded)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::unique_ptr<OrbelleServer> server(new OrbelleServer(std::move(impl)));
  if (raw->syncEnded || raw->contentEnded) {
    error = "a listener ended at once";
    return nullptr;
  }
  return server;
}

void OrbelleServer::stop() {
  if (!impl_ || impl_->stopped) return;
  impl_->stopped = true;
  impl_->syncServer.stop();
  impl_->contentServer.stop();
  if (impl_->syncThread.joinable()) impl_->syncThread.join();
  if (impl_->contentThread.joinable()) impl_->contentThread.join();
}

}  // namespace orbserver
