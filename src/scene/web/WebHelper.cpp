#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "scene/system/Log.h"
#include "scene/system/Spawn.h"
#include "scene/web/Web.h"
#include "scene/web/WebFrames.h"

namespace scene {

WebHelper spawnWebHelper(std::vector<std::string> argv) {
  auto children = std::make_shared<std::vector<pid_t>>();
  WebHelper helper;
  helper.reap = [children] {
    std::erase_if(*children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
  };
  helper.connect = [argv = std::move(argv), children, reap = helper.reap]() -> int {
    reap();
    if (argv.empty()) return -1;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
      Log::warn("web: no socket for the helper: ", std::strerror(errno));
      return -1;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, fds[1], 0);
    posix_spawn_file_actions_adddup2(&files, fds[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = spawnUnmasked(&pid, args[0], args.data(), &files, false);
    posix_spawn_file_actions_destroy(&files);
    ::close(fds[1]);
    if (rc != 0) {
      Log::warn("web: the helper ", argv[0], " cannot start: ", std::strerror(rc));
      ::close(fds[0]);
      return -1;
    }
    children->push_back(pid);
    Log::debug("web: helper started");
    return fds[0];
  };
  return helper;
}

namespace {

using LimitsKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::uint64_t>;

struct Pending {
  std::shared_ptr<WebRequest> request;
  float progress = 0;
};

// The helper's side of the socket: the game's requests in, their progress and ends out.
class HelperSession {
 public:
  explicit HelperSession(int fd) : fd_(fd) {}

  bool idle() const { return pending_.empty(); }

  // False for a frame that cannot be read.
  bool apply(const std::string& payload) {
    webframes::Reader r(payload);
    std::uint8_t type = 0;
    std::uint64_t id = 0;
    if (!r.get(type) || !r.get(id)) return false;
    if (type == webframes::kCancel) {
      pending_.erase(id);  // the client cancels it at its next poll
      return r.complete();
    }
    if (type != webframes::kRequest) return false;
    return startRequest(r, id);
  }

  // Moves the transfers on and tells the game what changed; false when it cannot be told.
  bool report() {
    for (auto& [key, client] : clients_) client->poll();
    for (auto it = pending_.begin(); it != pending_.end();) {
      const WebRequest& request = *it->second.request;
      if (request.done()) {
        if (!sendDone(it->first, request)) return false;
        it = pending_.erase(it);
        continue;
      }
      if (request.progress() != it->second.progress) {
        it->second.progress = request.progress();
        if (!webframes::sendAll(fd_, webframes::Writer(webframes::kProgress)
                                         .put(it->first)
                                         .put(it->second.progress)
                                         .frame()))
          return false;
      }
      ++it;
    }
    return true;
  }

 private:
  bool startRequest(webframes::Reader& r, std::uint64_t id) {
    std::uint8_t post = 0, allowFile = 0;
    std::int64_t connect = 0, stall = 0, total = 0, redirects = 0;
    std::uint64_t maxBody = 0;
    std::string url;
    std::uint32_t count = 0;
    if (!r.get(post) || !r.get(allowFile) || !r.get(connect) || !r.get(stall) || !r.get(total) ||
        !r.get(redirects) || !r.get(maxBody) || !r.str(url) || !r.get(count))
      return false;
    WebFormFields fields;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string name, value;
      if (!r.str(name) || !r.str(value)) return false;
      fields.emplace_back(std::move(name), std::move(value));
    }
    if (!r.complete()) return false;
    WebClient& client = clientFor({connect, stall, total, redirects, maxBody});
    pending_[id].request = post ? client.post(url, fields)
                                : client.get(url, allowFile ? AllowFile::Yes : AllowFile::No);
    return true;
  }

  // One client for each set of limits asked for (the game has one).
  WebClient& clientFor(const LimitsKey& key) {
    auto& client = clients_[key];
    if (!client) {
      const auto [connect, stall, total, redirects, maxBody] = key;
      WebLimits limits;
      limits.connectTimeout = std::chrono::milliseconds(connect);
      limits.stallTimeout = std::chrono::milliseconds(stall);
      limits.totalTimeout = std::chrono::milliseconds(total);
      limits.maxRedirects = static_cast<long>(redirects);
      limits.maxBodyBytes = static_cast<std::size_t>(maxBody);
      client = std::make_unique<WebClient>(limits, WebClient::InThisProcess{});
    }
    return *client;
  }

  bool sendDone(std::uint64_t id, const WebRequest& request) {
    const std::vector<std::uint8_t>& body = request.bytes();
    webframes::Writer w(webframes::kDone);
    w.put(id)
        .put<std::int64_t>(request.status())
        .str(request.error())
        .str(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    return webframes::sendAll(fd_, w.frame());
  }

  int fd_;
  std::map<LimitsKey, std::unique_ptr<WebClient>> clients_;
  std::map<std::uint64_t, Pending> pending_;
};

}  // namespace

int runWebHelper(int fd) {
  HelperSession session(fd);
  std::string in;
  char buffer[64 * 1024];
  for (;;) {
    // While transfers run, their progress is looked at as often as a game's frames would.
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, session.idle() ? -1 : 10);
    if (ready < 0 && errno != EINTR) return 1;
    if (ready > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n == 0) return 0;  // the game let go
      if (n < 0 && errno != EINTR) return 1;
      if (n > 0) in.append(buffer, static_cast<std::size_t>(n));
    }
    if (!webframes::drain(in, [&](const std::string& payload) { return session.apply(payload); })) {
      Log::error("web helper: a frame it cannot read; ending");
      return 2;
    }
    if (!session.report()) return 1;
  }
}

}  // namespace scene
