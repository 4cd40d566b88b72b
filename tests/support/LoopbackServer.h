#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace services_test {

// A small HTTP/1.1 server on 127.0.0.1 and a free port, one thread per connection, each
// connection closed after one reply. Handlers write raw bytes, so a test can send half a body,
// stall, or lie about the length.
class LoopbackServer {
 public:
  struct Request {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
  };

  class Reply {
   public:
    // False once the client has gone.
    bool send(std::string_view bytes);
    // Waits for the time given or until the server stops; false when it stopped.
    bool pause(std::chrono::milliseconds time);

   private:
    friend class LoopbackServer;
    Reply(LoopbackServer& server, int fd) : server_(server), fd_(fd) {}
    LoopbackServer& server_;
    int fd_;
  };

  using Handler = std::function<void(const Request&, Reply&)>;

  // Ways to go wrong, one per handler; each answers every request the same way.
  enum class Fault {
    Silent,          // reads the request, then never answers
    CutOff,          // announces more body than it sends, then closes
    Garbage,         // bytes that are no HTTP reply, then closes
    WrongPage,       // 200 with a web page in place of what was asked (a captive portal)
    HugeAnnounced,   // 100 MB announced by Content-Length
    HugeStreamed,    // 100 MB without a length, until the client gives up
    RedirectLoop,    // 302 back to the same address
    RedirectToFile,  // 302 to the file:// address given
  };
  static Handler misbehaving(Fault fault, std::string fileUrl = {});

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool started() const { return listenFd_ >= 0; }
  int port() const { return port_; }
  std::string url(std::string_view path) const;
  std::vector<Request> received() const;

  // A complete response with Content-Length and Connection: close.
  static std::string response(int status, std::string_view body,
                              std::string_view extraHeaders = {});

  // A port on 127.0.0.1 that nobody listens on (bound once, then closed).
  static int closedPort();

 private:
  void acceptLoop();
  void serve(int fd);
  void stop();

  Handler handler_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Request> received_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace services_test
