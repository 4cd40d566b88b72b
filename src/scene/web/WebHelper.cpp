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

}  // namespace

int runWebHelper(int fd) {
  // One client for each set of limits asked for (the game has one).
  std::map<LimitsKey, std::unique_ptr<WebClient>> clients;
  std::map<std::uint64_t, Pending> pending;
  std::string in;
  char buffer[64 * 1024];

  // False for a frame that cannot be read.
  auto apply = [&](const std::string& payload) {
    webframes::Reader r(payload);
    std::uint8_t type = 0;
    std::uint64_t id = 0;
    if (!r.get(type) || !r.get(id)) return false;
    if (type == webframes::kCancel) {
      pending.erase(id);  // the client cancels it at its next poll
      return r.complete();
    }
    if (type != webframes::kRequest) return false;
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
    auto& client = clients[{connect, stall, total, redirects, maxBody}];
    if (!client) {
      WebLimits limits;
      limits.connectTimeout = std::chrono::milliseconds(connect);
      limits.stallTimeout = std::chrono::milliseconds(stall);
      limits.totalTimeout = std::chrono::milliseconds(total);
      limits.maxRedirects = static_cast<long>(redirects);
      limits.maxBodyBytes = static_cast<std::size_t>(maxBody);
      client = std::make_unique<WebClient>(limits, WebClient::InThisProcess{});
    }
    pending[id].request = post ? client->post(url, fields)
                               : client->get(url, allowFile ? AllowFile::Yes : AllowFile::No);
    return true;
  };

  for (;;) {
    // While transfers run, their progress is looked at as often as a game's frames would.
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, pending.empty() ? -1 : 10);
    if (ready < 0 && errno != EINTR) return 1;
    if (ready > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n == 0) return 0;  // the game let go
      if (n < 0 && errno != EINTR) return 1;
      if (n > 0) in.append(buffer, static_cast<std::size_t>(n));
    }
    if (!webframes::drain(in, apply)) {
      Log::error("web helper: a frame it cannot read; ending");
      return 2;
    }
    for (auto& [key, client] : clients) client->poll();
    for (auto it = pending.begin(); it != pending.end();) {
      const WebRequest& request = *it->second.request;
      if (request.done()) {
        const std::vector<std::uint8_t>& body = request.bytes();
        webframes::Writer w(webframes::kDone);
        w.put(it->first)
            .put<std::int64_t>(request.status())
            .str(request.error())
            .str(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        if (!webframes::sendAll(fd, w.frame())) return 1;
        it = pending.erase(it);
        continue;
      }
      if (request.progress() != it->second.progress) {
        it->second.progress = request.progress();
        if (!webframes::sendAll(fd, webframes::Writer(webframes::kProgress)
                                        .put(it->first)
                                        .put(it->second.progress)
                                        .frame()))
          return 1;
      }
      ++it;
    }
  }
}

}  // namespace scene
