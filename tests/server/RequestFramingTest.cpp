// Requests that could be read two ways, or that hide part of their target, are refused whole.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/ServerTestSupport.h"

namespace server_test {
namespace {

constexpr const char* kListPath = "/GameConfig/Vantacrest/levels.txt";

struct Exchange {
  std::string text;
  bool closed = false;  // the server ended the connection
};

// Sends the bytes and reads until the server closes or `ms` pass without a byte.
Exchange exchange(int port, std::string_view bytes, int ms = 1500) {
  Exchange out;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return out;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    char buffer[4096];
    while (true) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) break;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        out.closed = true;
        break;
      }
      out.text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return out;
}

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Each case carries a second request where a reader that took the other framing would see
// one; only the refusal may come back, and then the end of the connection.
TEST(RequestFraming, AmbiguousFramingIsRefusedAndTheConnectionCloses) {
  ServerLogCapture log;
  RunningServer server;
  ASSERT_TRUE(server.ok());
  const std::string hidden = std::string("GET ") + kListPath + " HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string len = std::to_string(hidden.size());
  struct Case {
    const char* name;
    bool sync;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"Content-Length and Transfer-Encoding", true,
       "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(hidden.size() + 5) +
           "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden},
      {"Transfer-Encoding and Content-Length", false,
       std::string("GET ") + kListPath +
           " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n"
           "0\r\n\r\n" +
           hidden},
      {"two Content-Lengths", true,
       "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: " + len + "\r\n\r\n" +
           hidden},
      {"two Content-Lengths, same value", false,
       std::string("GET ") + kListPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + len +
           "\r\nContent-Length: " + len + "\r\n\r\n" + hidden},
      {"space before the colon", false,
       std::string("GET ") + kListPath + " HTTP/1.1\r\nHost: x\r\nContent-Length : " + len +
           "\r\n\r\n" + hidden},
      {"tab before the colon", true,
       "POST / HTTP/1.1\r\nHost: x\r\nContent-Length\t: " + len + "\r\n\r\n" + hidden},
      {"Transfer-Encoding gzip", true,
       "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + hidden},
      {"Transfer-Encoding gzip, chunked", false,
       std::string("GET ") + kListPath +
           " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + hidden},
      {"two Transfer-Encodings", true,
       "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: "
       "chunked\r\n\r\n0\r\n\r\n" +
           hidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exchange e = exchange(c.sync ? server.syncPort() : server.contentPort(), c.bytes);
    EXPECT_EQ(e.text.rfind("HTTP/1.1 400 ", 0), 0u) << e.text.substr(0, 200);
    EXPECT_EQ(count(e.text, "HTTP/1.1 "), 1u) << e.text.substr(0, 400);
    EXPECT_TRUE(e.closed);
  }
  EXPECT_TRUE(log.contains("400 both Content-Length and Transfer-Encoding"));
  EXPECT_TRUE(log.contains("400 space before a header's colon"));
  // A plain chunked upload is still read as one.
  const Exchange ok =
      exchange(server.syncPort(),
               "POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
               "33\r\nsynctype=branddata&appId=27&phoneType=android&ver=0\r\n0\r\n\r\n");
  EXPECT_EQ(ok.text.rfind("HTTP/1.1 200 ", 0), 0u) << ok.text.substr(0, 200);
}

// A raw NUL would end the target where the daemon reads it ("/levels.txt\0.png" asked for
// levels.txt); it and every other control byte are refused by both services.
TEST(RequestFraming, ControlBytesInTheTargetAre400) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  std::vector<std::string> targets;
  for (int c = 0; c < 0x20; ++c) {
    if (c == '\r' || c == '\n') continue;  // those end the line itself
    targets.push_back(std::string(kListPath) + static_cast<char>(c) + ".png");
  }
  targets.push_back(std::string(kListPath) + "\x7f");
  targets.push_back(std::string(kListPath) + std::string(1, '\0'));
  targets.push_back(std::string(kListPath) + std::string(1, '\0') + "?a=1");
  for (const std::string& target : targets) {
    SCOPED_TRACE(orbserver::ServerLog::printable(target, 200));
    const RawReply r = rawRequest(server.contentPort(), rawGet("GET", target));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text.find("\"Levels\""), std::string::npos);
  }
  const RawReply sync = rawRequest(
      server.syncPort(), "POST /" + std::string(1, '\0') +
                             "x HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(sync.status, 400);
  // The same file without the byte is served.
  EXPECT_EQ(rawRequest(server.contentPort(), rawGet("GET", kListPath)).status, 200);
}

TEST(RequestFraming, AThousandQueryArgumentsAreAnswered) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  std::string query;
  for (int i = 0; i < 1000; ++i) query += (i ? "&a" : "a") + std::to_string(i) + "=" + "v";
  const auto started = std::chrono::steady_clock::now();
  const RawReply content =
      rawRequest(server.contentPort(), rawGet("GET", std::string(kListPath) + "?" + query));
  EXPECT_EQ(content.status, 200);
  EXPECT_NE(content.text.find("\"Levels\""), std::string::npos);
  const RawReply sync = rawRequest(
      server.syncPort(), "POST /?" + query +
                             " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\nContent-Length: 0\r\n\r\n");
  EXPECT_NE(sync.status, 0);
  // Answered, not held until a deadline cut the connection.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// HEAD answers end at their headers, whatever the status: the next reply on the connection
// starts right after them.
TEST(RequestFraming, HeadRepliesCarryNoBody) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  const std::string next =
      std::string("GET ") + kListPath + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  struct Case {
    bool sync;
    std::string head;
    const char* status;
  };
  const std::vector<Case> cases = {
      {false, std::string("HEAD ") + kListPath + " HTTP/1.1\r\nHost: x\r\n\r\n", "200"},
      {false, "HEAD /GameConfig/Vantacrest/Level99.txt HTTP/1.1\r\nHost: x\r\n\r\n", "404"},
      {false, "HEAD /%zz HTTP/1.1\r\nHost: x\r\n\r\n", "400"},
      {false, std::string("HEAD ") + kListPath + "?a=1 HTTP/1.1\r\nHost: x\r\n\r\n", "200"},
      {true, "HEAD / HTTP/1.1\r\nHost: x\r\n\r\n", "405"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const Exchange e = exchange(c.sync ? server.syncPort() : server.contentPort(), c.head + next);
    ASSERT_EQ(e.text.rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u)
        << e.text.substr(0, 200);
    const std::size_t end = e.text.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(e.text.compare(end + 4, 9, "HTTP/1.1 "), 0) << e.text.substr(end, 100);
  }
}

}  // namespace
}  // namespace server_test
