#include "OrbelleServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "ContentFiles.h"
#include "ProgressStore.h"
#include "ServerLog.h"
#include "SyncService.h"

namespace orbserver {
namespace {

using Clock = std::chrono::steady_clock;

// How far the request under way on a connection has come.
enum class Stage {
  Waiting,   // nothing of it parsed yet: a new connection, or one kept alive between requests
  Line,      // its request line is in
  Headers,   // its headers are in, the body is coming
  Received,  // it has come in whole and is being answered
};

// One open client connection, watched against the deadlines.
struct Connection {
  int fd = -1;
  std::string address;
  Clock::time_point since;  // start of the request under way (or of the wait for the next)
  Stage stage = Stage::Waiting;
  bool started = false;  // the daemon has taken it
  bool cut = false;
};

// Everything one request collects before it is answered. Made when its request line is in.
struct Request {
  std::uintptr_t targetStart = 0;  // where the daemon keeps the target, and its length then
  std::size_t targetLength = 0;
  bool headersSeen = false;
  // Grows with each upload call and is emptied when the size cap is passed.
  std::string body;
  bool tooLarge = false;
  bool dispatched = false;  // handed to the job pool; the connection waits suspended
  HttpReply reply;          // the pool's answer, sent when the connection resumes
};

// Runs store work off the event threads, first come first served, so a slow store delays
// the requests that need it and no others.
class JobPool {
 public:
  // The threads start in the constructor body, when all members, including those declared after
  // threads_, are already initialised.
  explicit JobPool(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
  }
  ~JobPool() { stop(); }
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // false once stopping: the caller then does the work itself.
  bool post(std::function<void()> job) {
    // The test and the push share one lock, so no job can slip in after stop() has set the flag
    // and be left behind by threads that have ended.
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
    wake_.notify_one();
    return true;
  }
  // Finishes every job already posted, then ends the threads.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) {
      // Makes a second stop() harmless, as when the destructor follows an explicit call.
      if (t.joinable()) t.join();
    }
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // The wait ends with an empty queue only when stopping, so the jobs left over are drained
      // before the thread returns.
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      // The job runs without the lock, so post() and the other threads carry on meanwhile. An
      // exception leaving job() would terminate the process.
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

using Handler = std::function<HttpReply(std::string_view method, std::string_view target,
                                        std::string_view contentType, std::string_view body)>;

// At most kPerSecond lines a second, so that a flood of refused or cut connections cannot
// flood the log; what was left out is counted before the next line let through.
class LogQuota {
 public:
  // With 50 messages in one second, 20 are let through and 30 counted; the first call after that
  // second prints the 30 and opens a new window.
  static constexpr int kPerSecond = 20;
  bool take(const char* name) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // windowStart_ begins at the clock's epoch, so the first call normally opens a fresh window.
    if (now - windowStart_ >= std::chrono::seconds(1)) {
      windowStart_ = now;
      used_ = 0;
      if (dropped_ > 0) {
        ServerLog::line(name, ": (", dropped_, " more connection messages left out)");
        dropped_ = 0;
      }
    }
    if (used_ >= kPerSecond) {
      ++dropped_;
      return false;
    }
    ++used_;
    return true;
  }

 private:
  std::mutex mutex_;
  Clock::time_point windowStart_;
  int used_ = 0;
  long dropped_ = 0;
};

std::string addressOf(const sockaddr* sa);

struct Listener {
  const char* name = "";
  LogQuota quota;  // for the daemon's own messages and the connection lines
  Handler handler;
  // Requests whose body this accepts are answered on the pool.
  std::function<bool(std::string_view body)> offload;
  // The largest body taken for a target; empty: kMaxSyncBodyBytes.
  std::function<std::size_t(std::string_view target)> bodyCap;
  JobPool* pool = nullptr;
  int requestDeadline = 10;
  int exchangeDeadline = 60;
  int pressureDeadline = 1;
  int maxConnections = 4000;
  int perAddress = 64;
  std::string allowOrigin;
  MHD_Daemon* daemon = nullptr;
  int port = 0;
  int listenFd = -1;
  int wakeFd = -1;  // an eventfd that ends the accept loop
  std::thread acceptor;
  std::mutex mutex;
  std::unordered_set<Connection*> open;
  std::unordered_map<int, Connection*> byFd;
  std::unordered_map<std::string, int> fromAddress;
  int cutCount = 0;  // connections in `open` already cut, waiting for the daemon to free them

  // Connections that count against the table: the cut ones are on their way out.
  int live() const { return static_cast<int>(open.size()) - cutCount; }

  void cut(Connection* c) {
    if (c->cut) return;
    c->cut = true;
    ++cutCount;
    ::shutdown(c->fd, SHUT_RDWR);
  }

  // The request deadline now: the full one while the table is at most half full, shorter as it
  // fills, down to the pressure deadline (1 s) when full, so a flood of idle or trickling
  // connections turns over fast.
  long requestDeadlineMs() const {
    const long full = requestDeadline * 1000L;
    const long floor = std::min(full, pressureDeadline * 1000L);
    const double used = maxConnections > 0 ? static_cast<double>(live()) / maxConnections : 0;
    if (used <= 0.5) return full;
    return std::max(floor, static_cast<long>(static_cast<double>(full) * (1.0 - used) * 2.0));
  }

  // Closes the sockets of requests past their deadline. The daemon notices the closed socket
  // and frees the connection as for any client that hangs up.
  void enforceDeadlines(Clock::time_point now) {
    std::lock_guard lock(mutex);
    const long requestMs = requestDeadlineMs();
    for (Connection* c : open) {
      if (c->cut || !c->started) continue;
      const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - c->since).count();
      const char* why = nullptr;
      if (c->stage != Stage::Received && ms >= requestMs)
        why = "request not complete";
      else if (ms >= exchangeDeadline * 1000L)
        why = "exchange not complete";
      if (!why) continue;
      if (quota.take(name)) {
        ServerLog::line(name, " ", c->address, " connection closed: ", why, " after ", ms / 1000,
                        ".", (ms % 1000) / 100, " s");
      }
      cut(c);
    }
  }

  // When the table is full the connection that has come least far with its request gives
  // way, the one waiting longest first; requests in whole are never cut for a newcomer. Only
  // the accept loop calls this, and it alone hands connections over, so one the daemon has
  // not taken yet is still this listener's to cut.
  Connection* giveWay() {
    Connection* best = nullptr;
    for (Connection* c : open) {
      if (c->cut || c->stage == Stage::Received) continue;
      if (!best || c->stage < best->stage || (c->stage == best->stage && c->since < best->since))
        best = c;
    }
    return best;
  }

  void admit(int fd, const sockaddr_storage& addr, socklen_t length) {
    const std::string address = addressOf(reinterpret_cast<const sockaddr*>(&addr));
    {
      std::lock_guard lock(mutex);
      int& mine = fromAddress[address];
      if (mine >= perAddress) {
        if (quota.take(name)) {
          ServerLog::line(name, ": ", address, " refused: ", mine,
                          " connections open from this address already");
        }
        if (mine == 0) fromAddress.erase(address);
        ::close(fd);
        return;
      }
      if (live() >= maxConnections) {
        Connection* victim = giveWay();
        if (!victim) {
          if (quota.take(name)) {
            ServerLog::line(name, ": ", address, " refused: all ", maxConnections,
                            " connections are being answered");
          }
          ::close(fd);
          return;
        }
        const long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - victim->since)
                .count();
        if (quota.take(name)) {
          ServerLog::line(name, " ", victim->address,
                          " connection closed: the table is full, it gave way after ", ms / 1000,
                          ".", (ms % 1000) / 100, " s");
        }
        cut(victim);
      }
      auto* c = new Connection;
      c->fd = fd;
      c->address = address;
      c->since = Clock::now();
      ++mine;
      open.insert(c);
      byFd[fd] = c;
    }
    // Not under the lock: the daemon may call the connection notifier from here.
    if (MHD_add_connection(daemon, fd, reinterpret_cast<const sockaddr*>(&addr), length) !=
        MHD_YES) {
      std::lock_guard lock(mutex);
      const auto it = byFd.find(fd);
      if (it != byFd.end() && !it->second->started) forget(it->second);
    }
  }

  // Under the lock.
  void forget(Connection* c) {
    open.erase(c);
    if (c->cut) --cutCount;
    const auto it = byFd.find(c->fd);
    if (it != byFd.end() && it->second == c) byFd.erase(it);
    const auto a = fromAddress.find(c->address);
    if (a != fromAddress.end() && --a->second <= 0) fromAddress.erase(a);
    delete c;
  }

  // Accepts until stopped. When accept fails for want of descriptors or memory it waits a
  // little rather than spin on a socket that stays readable.
  void acceptLoop() {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    while (true) {
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0) return;
      for (int n = 0; n < 256; ++n) {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
          admit(fd, addr, length);
          continue;
        }
        const int e = errno;
        if (e == EAGAIN || e == EWOULDBLOCK) break;
        if (e == EINTR || e == ECONNABORTED || e == EPROTO) continue;
        if (quota.take(name)) {
          ServerLog::line(name, ": cannot accept (", std::strerror(e), "), waiting 10 ms");
        }
        pollfd wake{wakeFd, POLLIN, 0};
        if (::poll(&wake, 1, 10) > 0) return;
        break;
      }
    }
  }
};

std::string addressOf(const sockaddr* sa) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (!sa) return text;
  if (sa->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  } else if (sa->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
  }
  return text;
}

// The daemon's own messages: its format strings, never outside text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void logMessage(void* cls, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
  std::string_view line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Every client that hangs up early says this, and so does every connection the server cuts;
  // the deadline lines tell the useful part.
  if (line.find("closed by remote side with incomplete request") != std::string_view::npos ||
      line.find("detected connection closure") != std::string_view::npos)
    return;
  auto* listener = static_cast<Listener*>(cls);
  if (listener->quota.take(listener->name)) {
    ServerLog::line(listener->name, ": ", ServerLog::printable(line, 300));
  }
}

void notifyConnection(void* cls, MHD_Connection* connection, void** socketContext,
                      MHD_ConnectionNotificationCode code) {
  auto* listener = static_cast<Listener*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    int fd = -1;
    if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
      fd = info->connect_fd;
    std::lock_guard lock(listener->mutex);
    const auto it = listener->byFd.find(fd);
    if (it == listener->byFd.end()) return;
    it->second->started = true;
    *socketContext = it->second;
    return;
  }
  // The daemon closes the socket only after this call, so the watchdog never touches a
  // descriptor that belongs to someone else by then.
  auto* c = static_cast<Connection*>(*socketContext);
  if (!c) return;
  {
    std::lock_guard lock(listener->mutex);
    listener->forget(c);
  }
  *socketContext = nullptr;
}

void setStage(Listener& listener, MHD_Connection* connection, Stage stage);

Connection* connectionOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

void setStage(Listener& listener, MHD_Connection* connection, Stage stage) {
  if (Connection* c = connectionOf(connection)) {
    std::lock_guard lock(listener.mutex);
    c->stage = stage;
    // A kept-alive connection starts the clock of its next request when the last one ends.
    if (stage == Stage::Waiting) c->since = Clock::now();
  }
}

void requestCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                      MHD_RequestTerminationCode) {
  delete static_cast<Request*>(*requestContext);
  *requestContext = nullptr;
  setStage(*static_cast<Listener*>(cls), connection, Stage::Waiting);
}

MHD_Result answer(MHD_Connection* connection, const Listener& listener, std::string_view method,
                  std::string_view target, HttpReply& reply) {
  MHD_Response* response = nullptr;
  if (reply.file.isOpen()) {
    // The daemon sends from the descriptor (sendfile) and closes it with the response.
    const std::uint64_t size = reply.file.size();
    const int fd = reply.file.release();
    response = MHD_create_response_from_fd64(size, fd);
    if (!response) {
      ::close(fd);
      reply = HttpReply::text(500, "cannot send the file", "cannot make a reply of the file");
    }
  }
  if (!response) {
    response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  }
  if (!response) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
  for (const auto& [name, value] : reply.headers)
    MHD_add_response_header(response, name.c_str(), value.c_str());
  if (reply.close) MHD_add_response_header(response, "Connection", "close");
  if (!listener.allowOrigin.empty()) {
    // Only the one page named: its scripts may read the reply (the browser build's fetch).
    const char* origin = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin");
    if (origin && listener.allowOrigin == origin)
      MHD_add_response_header(response, "Access-Control-Allow-Origin", origin);
    MHD_add_response_header(response, "Vary", "Origin");
  }
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned int>(reply.status), response);
  MHD_destroy_response(response);
  std::string address = "?";
  if (const auto* a = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
    address = addressOf(a->client_addr);
  ServerLog::line(listener.name, " ", address, " ", ServerLog::printable(method, 16), " ",
                  ServerLog::printable(target), " ", reply.status, " ", reply.note);
  return queued;
}

// Exact, case-sensitive match: "get" is unknown and gets a 501, while a known method a service
// does not take is left to its handler.
bool knownMethod(std::string_view m) {
  for (const char* k :
       {"GET", "HEAD", "POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "CONNECT"}) {
    if (m == k) return true;
  }
  return false;
}

// Called once a request line is in, before the daemon parses it further.
void* requestStarted(void* cls, const char* uri, MHD_Connection* connection) {
  setStage(*static_cast<Listener*>(cls), connection, Stage::Line);
  auto* request = new Request;
  request->targetStart = reinterpret_cast<std::uintptr_t>(uri);
  request->targetLength = std::strlen(uri);
  // Neither service reads query arguments, and the daemon would file every one of them in the
  // connection's memory (a thousand of them fill it, and the request then hangs unanswered):
  // the line is the daemon's writable buffer, so the arguments are ended at the '?'.
  if (char* query = std::strchr(const_cast<char*>(uri), '?')) query[1] = '\0';
  return request;
}

// Why the request's framing could be read two ways (a front end and this server could then
// disagree on where it ends), or nullptr.
const char* ambiguousFraming(MHD_Connection* connection) {
  struct Seen {
    int contentLengths = 0;
    int transferEncodings = 0;
    bool badLength = false;
    bool otherCoding = false;
    bool spacedName = false;
  } seen;
  MHD_get_connection_values(
      connection, MHD_HEADER_KIND,
      [](void* cls, MHD_ValueKind, const char* key, const char* value) -> MHD_Result {
        auto* s = static_cast<Seen*>(cls);
        const std::string_view name(key ? key : "");
        const std::string_view text(value ? value : "");
        if (name.find_first_of(" \t") != std::string_view::npos) s->spacedName = true;
        if (strcasecmp(key, "Content-Length") == 0) {
          ++s->contentLengths;
          if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
            s->badLength = true;
        } else if (strcasecmp(key, "Transfer-Encoding") == 0) {
          ++s->transferEncodings;
          if (strcasecmp(value ? value : "", "chunked") != 0) s->otherCoding = true;
        }
        return MHD_YES;
      },
      &seen);
  if (seen.spacedName) return "space before a header's colon";
  if (seen.contentLengths > 1) return "more than one Content-Length";
  if (seen.transferEncodings > 1) return "more than one Transfer-Encoding";
  if (seen.contentLengths > 0 && seen.transferEncodings > 0)
    return "both Content-Length and Transfer-Encoding";
  if (seen.otherCoding) return "Transfer-Encoding other than chunked";
  if (seen.badLength) return "Content-Length is not a number";
  return nullptr;
}

// The daemon parses the request line in place: the version follows the target and the NUL
// that ended it. A version further on means a raw NUL cut the target short.
bool targetCutByNul(const Request& request, const char* url, const char* version) {
  const auto at = reinterpret_cast<std::uintptr_t>(version);
  const auto end = request.targetStart + request.targetLength + 1;
  return reinterpret_cast<std::uintptr_t>(url) == request.targetStart && at > end &&
         at - end < 64 * 1024;
}

HttpReply refusal(std::string why) {
  HttpReply r = HttpReply::text(400, "bad request", std::move(why));
  r.close = true;
  return r;
}

MHD_Result accessHandler(void* cls, MHD_Connection* connection, const char* url, const char* method,
                         const char* version, const char* uploadData, size_t* uploadDataSize,
                         void** requestContext) {
  auto* listener = static_cast<Listener*>(cls);
  auto* request = static_cast<Request*>(*requestContext);
  const std::size_t cap = listener->bodyCap ? listener->bodyCap(url) : kMaxSyncBodyBytes;
  const std::string capText = "body over " + std::to_string(cap / 1024) + " KiB";
  if (request && request->dispatched) {
    // Resumed after the pool's work: its answer goes out now.
    return answer(connection, *listener, method, url, request->reply);
  }
  if (!request) {
    request = new Request;
    *requestContext = request;
  }
  if (!request->headersSeen) {
    request->headersSeen = true;
    setStage(*listener, connection, Stage::Headers);
    if (targetCutByNul(*request, url, version)) {
      HttpReply r = refusal("raw NUL in the target");
      return answer(connection, *listener, method, url, r);
    }
    if (const char* why = ambiguousFraming(connection)) {
      HttpReply r = refusal(why);
      return answer(connection, *listener, method, url, r);
    }
    if (!knownMethod(method)) {
      HttpReply r = HttpReply::text(501, "method not implemented", "unknown method");
      return answer(connection, *listener, method, url, r);
    }
    // A body announced too large is refused before it is read.
    if (const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length")) {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(length, &end, 10);
      if (end && *end == '\0' && n > cap) {
        HttpReply r = HttpReply::text(413, "body too large", capText);
        return answer(connection, *listener, method, url, r);
      }
    }
    return MHD_YES;
  }
  if (*uploadDataSize > 0) {
    if (!request->tooLarge) {
      if (request->body.size() + *uploadDataSize > cap) {
        request->tooLarge = true;
        request->body.clear();
      } else {
        request->body.append(uploadData, *uploadDataSize);
      }
    }
    *uploadDataSize = 0;
    return MHD_YES;
  }
  setStage(*listener, connection, Stage::Received);
  if (request->tooLarge) {
    HttpReply r = HttpReply::text(413, "body too large", capText);
    return answer(connection, *listener, method, url, r);
  }
  const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Type");
  auto work = [listener, request, m = std::string(method), u = std::string(url),
               t = std::string(type ? type : "")] {
    try {
      request->reply = listener->handler(m, u, t, request->body);
    } catch (const std::exception& e) {
      request->reply =
          HttpReply::text(500, "internal error", std::string("a handler threw: ") + e.what());
    }
  };
  if (listener->pool && listener->offload && listener->offload(request->body)) {
    request->dispatched = true;
    MHD_suspend_connection(connection);
    const bool posted = listener->pool->post([work, connection] {
      work();
      MHD_resume_connection(connection);
    });
    if (posted) return MHD_YES;
    MHD_resume_connection(connection);
  }
  work();
  request->dispatched = true;
  return answer(connection, *listener, method, url, request->reply);
}

// The daemon decodes %-escapes in the path by default; the services check the raw path.
size_t keepEscapes(void*, MHD_Connection*, char* text) {
  // Reports the length of the unchanged text, so "%2e%2e" reaches the handlers as sent and is
  // decoded there once.
  return std::strlen(text);
}

bool startListener(Listener& listener, const ServerOptions& o, int port, int maxConnections,
                   std::string& error) {
  listener.allowOrigin = o.allowOrigin;
  // A name such as "localhost" is looked up once; the first address found is the one bound.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (::getaddrinfo(o.bind.c_str(), nullptr, &hints, &found) != 0 || !found) {
    error = "cannot bind to " + o.bind + ": not an address of this machine";
    return false;
  }
  sockaddr_storage storage{};
  const socklen_t length = found->ai_addrlen;
  std::memcpy(&storage, found->ai_addr, std::min<std::size_t>(found->ai_addrlen, sizeof storage));
  ::freeaddrinfo(found);
  if (storage.ss_family == AF_INET6) {
    reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(static_cast<std::uint16_t>(port));
  } else {
    reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(static_cast<std::uint16_t>(port));
  }
  // The listener accepts itself, so that it decides who gives way when the table is full and
  // how to wait when accept fails; the daemon serves the connections it is handed.
  listener.listenFd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int one = 1;
  if (listener.listenFd < 0 ||
      ::setsockopt(listener.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(listener.listenFd, reinterpret_cast<const sockaddr*>(&storage), length) != 0 ||
      ::listen(listener.listenFd, SOMAXCONN) != 0) {
    error = "cannot listen on " + o.bind + ":" + std::to_string(port) + ": " + std::strerror(errno);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  ::getsockname(listener.listenFd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  listener.port =
      ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                        : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
  listener.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (listener.wakeFd < 0) {
    error = std::string("cannot make an eventfd: ") + std::strerror(errno);
    return false;
  }
  listener.requestDeadline = o.requestDeadlineSeconds;
  listener.exchangeDeadline = o.exchangeDeadlineSeconds;
  listener.pressureDeadline = o.pressureDeadlineSeconds;
  listener.maxConnections = maxConnections;
  listener.perAddress = o.connectionsPerAddress;
  // The listener's count is the one that admits; the daemon's own cap only has to leave room
  // for the connections cut but not yet freed, which pile up while a flood turns the table
  // over, and the descriptor limit bounds them anyway.
  rlimit files{};
  unsigned long daemonCap = 4ul * static_cast<unsigned long>(maxConnections) + 64;
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    daemonCap = std::max<unsigned long>(daemonCap, files.rlim_cur);
  const unsigned int flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG |
                             MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET;
  listener.daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &accessHandler, &listener, MHD_OPTION_EXTERNAL_LOGGER,
      &logMessage, &listener, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned int>(o.workers),
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(daemonCap),
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(o.requestDeadlineSeconds),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(64 * 1024),
      MHD_OPTION_NOTIFY_CONNECTION, &notifyConnection, &listener, MHD_OPTION_NOTIFY_COMPLETED,
      &requestCompleted, &listener, MHD_OPTION_URI_LOG_CALLBACK, &requestStarted, &listener,
      MHD_OPTION_UNESCAPE_CALLBACK, &keepEscapes, nullptr, MHD_OPTION_END);
  if (!listener.daemon) {
    error = "cannot start the server on " + o.bind + ":" + std::to_string(port);
    return false;
  }
  listener.acceptor = std::thread([&listener] { listener.acceptLoop(); });
  return true;
}

void stopAccepting(Listener& listener) {
  if (listener.wakeFd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(listener.wakeFd, &one, sizeof one);
  }
  if (listener.acceptor.joinable()) listener.acceptor.join();
}

// Ends the accept loop, then the daemon; closes the listening socket. Safe to repeat.
void stopListener(Listener& listener) {
  stopAccepting(listener);
  if (listener.daemon) MHD_stop_daemon(listener.daemon);
  listener.daemon = nullptr;
  for (int* fd : {&listener.listenFd, &listener.wakeFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// Descriptors the process needs besides its connections: the daemons' threads (an epoll and
// a wake-up descriptor each), the stores, the replays' pipes, logs and libraries.
int reservedDescriptors(const ServerOptions& o) {
  return 64 + 2 * (2 * o.workers + 4) + 4 * o.storeConnections + 8 * o.daily.verifiers;
}

}  // namespace

struct OrbelleServer::Impl {
  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<SyncService> sync;
  std::unique_ptr<DailyStore> dailyStore;
  std::unique_ptr<DailyService> daily;
  std::unique_ptr<JobPool> storeJobs;
  Listener syncListener;
  Listener contentListener;
  std::thread watchdog;
  std::mutex watchMutex;
  std::condition_variable watchWake;
  // Guarded by watchMutex and read by the watchdog, whereas `stopped` only makes a repeated stop()
  // return at once.
  bool stopping = false;
  bool stopped = false;

  ~Impl() {
    for (Listener* l : {&syncListener, &contentListener}) stopListener(*l);
  }

  void watch() {
    std::unique_lock lock(watchMutex);
    while (!stopping) {
      // Releases the lock while waiting, so stop() can set the flag. The 250 ms step bounds how
      // late a cut can come, and a spurious wake-up merely checks early.
      watchWake.wait_for(lock, std::chrono::milliseconds(250));
      const auto now = Clock::now();
      syncListener.enforceDeadlines(now);
      contentListener.enforceDeadlines(now);
    }
  }
};

OrbelleServer::OrbelleServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OrbelleServer::~OrbelleServer() {
  stop();
}

int OrbelleServer::syncPort() const {
  return impl_->syncListener.port;
}
int OrbelleServer::contentPort() const {
  return impl_->contentListener.port;
}
std::string OrbelleServer::storeDescription() const {
  return impl_->store->describe();
}

std::unique_ptr<OrbelleServer> OrbelleServer::start(const ServerOptions& options,
                                                    std::string& error) {
  if (options.syncPort < 0 || options.syncPort > 65535 || options.contentPort < 0 ||
      options.contentPort > 65535) {
    error = "ports lie in 0..65535";
    return nullptr;
  }
  if (options.workers < 1 || options.connectionsPerAddress < 1 || options.maxConnections < 1 ||
      options.requestDeadlineSeconds < 1 || options.exchangeDeadlineSeconds < 1 ||
      options.pressureDeadlineSeconds < 1) {
    error = "workers, connection limits and deadlines are at least 1";
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options.contentDir, ec)) {
    error = "content folder " + options.contentDir.string() + " is not a folder";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->store = openStore(options.database, options.dataDir, options.storeConnections, error);
  if (!impl->store) return nullptr;
  impl->sync = std::make_unique<SyncService>(options.config, *impl->store, options.contentDir);

  impl->dailyStore = DailyStore::open(options.dataDir / "daily.sqlite3", error);
  if (!impl->dailyStore) return nullptr;
  impl->daily = std::make_unique<DailyService>(options.daily, *impl->dailyStore,
                                               options.dataDir / "daily-replays");

  SyncService* sync = impl->sync.get();
  DailyService* daily = impl->daily.get();
  impl->syncListener.name = "sync";
  impl->syncListener.handler = [sync, daily](std::string_view method, std::string_view target,
                                             std::string_view contentType, std::string_view body) {
    if (DailyService::handles(target)) return daily->handle(method, target, contentType, body);
    return sync->handle(method, target, contentType, body);
  };
  impl->storeJobs = std::make_unique<JobPool>(options.storeConnections);
  impl->syncListener.pool = impl->storeJobs.get();
  impl->syncListener.offload = [](std::string_view body) {
    return SyncService::usesStore(body) || DailyService::usesStore(body);
  };
  impl->syncListener.bodyCap = [](std::string_view target) {
    return DailyService::handles(target) ? kMaxDailyBodyBytes : kMaxSyncBodyBytes;
  };
  const std::filesystem::path root = options.contentDir;
  impl->contentListener.name = "content";
  // Range headers are not honoured: every answer is the whole file, one copy.
  impl->contentListener.handler = [root](std::string_view method, std::string_view target,
                                         std::string_view, std::string_view) {
    return serveContent(root, method, target);
  };
  // Both services' connections must fit in the descriptors the process has, so that a flood
  // on one cannot leave the other without; a content reply holds its file open as well.
  int syncCap = options.maxConnections;
  int contentCap = options.maxConnections;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const long room = static_cast<long>(limit.rlim_cur) - reservedDescriptors(options);
    // One descriptor per sync connection and two per content one, and as many again for
    // connections cut but not yet freed, which pile up while a flood turns the table over.
    const long share = room / 2 / 3;
    if (share < 8) {
      error = "the descriptor limit of " + std::to_string(limit.rlim_cur) +
              " is too low to serve (raise ulimit -n)";
      return nullptr;
    }
    if (share < syncCap) {
      syncCap = contentCap = static_cast<int>(share);
      ServerLog::line("orbelle-server: descriptor limit ", limit.rlim_cur, ": at most ", syncCap,
                      " connections per service");
    }
  }
  if (!startListener(impl->syncListener, options, options.syncPort, syncCap, error)) return nullptr;
  if (!startListener(impl->contentListener, options, options.contentPort, contentCap, error)) {
    impl->storeJobs->stop();
    return nullptr;
  }
  Impl* raw = impl.get();
  impl->watchdog = std::thread([raw] { raw->watch(); });
  return std::unique_ptr<OrbelleServer>(new OrbelleServer(std::move(impl)));
}

void OrbelleServer::stop() {
  if (!impl_ || impl_->stopped) return;
  impl_->stopped = true;
  {
    std::lock_guard lock(impl_->watchMutex);
    impl_->stopping = true;
  }
  impl_->watchWake.notify_all();
  if (impl_->watchdog.joinable()) impl_->watchdog.join();
  for (Listener* l : {&impl_->syncListener, &impl_->contentListener}) stopAccepting(*l);
  // No connection may stay suspended when its daemon stops: finish the store work first.
  // Requests that come in meanwhile are answered on the event threads.
  if (impl_->storeJobs) impl_->storeJobs->stop();
  for (Listener* l : {&impl_->syncListener, &impl_->contentListener}) stopListener(*l);
  if (impl_->daily) impl_->daily->stop();
}

}  // namespace orbserver
