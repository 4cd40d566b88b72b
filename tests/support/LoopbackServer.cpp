#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace services_test {

namespace {

int bindLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

}  // namespace

bool LoopbackServer::Reply::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool LoopbackServer::Reply::pause(std::chrono::milliseconds time) {
  std::unique_lock lock(server_.mutex_);
  server_.wake_.wait_for(lock, time, [&] { return server_.stopping_.load(); });
  return !server_.stopping_.load();
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = bindLoopback(port_);
  if (listenFd_ < 0) return;
  if (::listen(listenFd_, 16) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return;
  }
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  stop();
}

void LoopbackServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  for (auto& worker : workers_) worker.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

std::string LoopbackServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<LoopbackServer::Request> LoopbackServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::string LoopbackServer::response(int status, std::string_view body,
                                     std::string_view extraHeaders) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Connection: close\r\n";
  out += extraHeaders;
  out += "\r\n";
  out += body;
  return out;
}

LoopbackServer::Handler LoopbackServer::misbehaving(Fault fault, std::string fileUrl) {
  return [fault, fileUrl = std::move(fileUrl)](const Request& request, Reply& reply) {
    constexpr std::size_t kHuge = 100u * 1024u * 1024u;
    switch (fault) {
      case Fault::Silent:
        while (reply.pause(std::chrono::milliseconds(50))) {
        }
        return;
      case Fault::CutOff:
        reply.send("HTTP/1.1 200 OK\r\nContent-Length: 4096\r\nConnection: close\r\n\r\n");
        reply.send(R"({"state":"success","type":1,"Levels":[{"W":1,)");
        return;
      case Fault::Garbage:
        reply.send(std::string_view(
            "\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03 <<>> \xff\xfe garbage", 27));
        return;
      case Fault::WrongPage:
        reply.send(response(200, "<html><body>Sign in to use this network</body></html>",
                            "Content-Type: text/html\r\n"));
        return;
      case Fault::HugeAnnounced:
      case Fault::HugeStreamed: {
        std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (fault == Fault::HugeAnnounced)
          head += "Content-Length: " + std::to_string(kHuge) + "\r\n";
        if (!reply.send(head + "\r\n")) return;
        const std::string chunk(64u * 1024u, 'x');
        // Stops once the client hangs up (or the server stops).
        for (std::size_t sent = 0; sent < kHuge && reply.pause(std::chrono::milliseconds(0));
             sent += chunk.size()) {
          if (!reply.send(chunk)) return;
        }
        return;
      }
      case Fault::RedirectLoop:
        reply.send(response(302, "", "Location: " + request.target + "\r\n"));
        return;
      case Fault::RedirectToFile:
        reply.send(response(302, "", "Location: " + fileUrl + "\r\n"));
        return;
    }
  };
}

int LoopbackServer::closedPort() {
  int port = 0;
  int fd = bindLoopback(port);
  if (fd >= 0) ::close(fd);
  return port;
}

void LoopbackServer::acceptLoop() {
  while (!stopping_) {
    pollfd watch{listenFd_, POLLIN, 0};
    if (::poll(&watch, 1, 20) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  std::string data;
  std::size_t headerEnd = std::string::npos;
  std::size_t wanted = 0;
  Request request;
  char chunk[4096];
  while (!stopping_) {
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + wanted) break;
    pollfd watch{fd, POLLIN, 0};
    if (::poll(&watch, 1, 20) <= 0) continue;
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    data.append(chunk, static_cast<std::size_t>(n));
    if (headerEnd == std::string::npos &&
        (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      std::size_t lineEnd = data.find("\r\n");
      std::string first = data.substr(0, lineEnd);
      std::size_t space1 = first.find(' ');
      std::size_t space2 = first.find(' ', space1 + 1);
      request.method = first.substr(0, space1);
      request.target = first.substr(space1 + 1, space2 - space1 - 1);
      std::size_t at = lineEnd + 2;
      while (at < headerEnd) {
        std::size_t end = data.find("\r\n", at);
        std::string line = data.substr(at, end - at);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          request.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
        }
        at = end + 2;
      }
      auto length = request.headers.find("content-length");
      if (length != request.headers.end()) {
        wanted = static_cast<std::size_t>(std::strtoul(length->second.c_str(), nullptr, 10));
      }
    }
  }
  if (headerEnd != std::string::npos && !stopping_) {
    request.body = data.substr(headerEnd + 4, wanted);
    {
      std::lock_guard lock(mutex_);
      received_.push_back(request);
    }
    Reply reply(*this, fd);
    handler_(request, reply);
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace services_test
