// Limits that keep both services answering: ranges, form size, slow and greedy clients.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "scene/web/Web.h"
#include "server/ServerTestSupport.h"

namespace server_test {
namespace {

constexpr const char* kListPath = "/GameConfig/Vantacrest/levels.txt";

// A connected socket from a loopback address of its own choosing (all of 127/8 is loopback).
class Socket {
 public:
  Socket(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                 ::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  bool connected() const { return connected_; }
  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Whether the server closed the connection within `ms` (end of stream or a reset).
  bool closedWithin(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

TEST(ServerLimits, AManyRangeRequestGetsOneCopyOfTheFileAtMost) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  const std::string stored = readFile(sampleContent() / "GameConfig/Vantacrest/levels.txt");
  std::string ranges = "bytes=0-";
  for (int i = 0; i < 400; ++i) ranges += ",0-";
  for (const std::string& range : {ranges, std::string("bytes=0-9"), std::string("bytes=5-")}) {
    SCOPED_TRACE(range.substr(0, 20));
    const RawReply r =
        rawRequest(server.contentPort(), "GET " + std::string(kListPath) +
                                             " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                             "Range: " +
                                             range + "\r\n\r\n");
    ASSERT_TRUE(r.status == 200 || r.status == 206) << r.status;
    const std::string body = r.text.substr(r.text.find("\r\n\r\n") + 4);
    EXPECT_LE(body.size(), stored.size());
    EXPECT_EQ(r.text.find("multipart/byteranges"), std::string::npos);
    if (r.status == 200) {
      EXPECT_EQ(body, stored);
    }
  }
}

// An upload of 1,000 levels padded with an unknown field to 60,000 bytes.
TEST(ServerLimits, FormsUpToSixtyFourKibAreAccepted) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  std::string scores, stars;
  for (int i = 0; i < 1000; ++i) {
    scores += (i ? "|" : "") + std::to_string(100000000 + i);
    stars += i ? "|0" : "0";
  }
  const scene::WebFormFields fields = {
      {"synctype", "updatedata"}, {"appId", "27"},         {"phoneType", "android"},
      {"phoneId", "big"},         {"gems", "1"},           {"score", "5"},
      {"lStarString", stars},     {"lScoreString", scores}};
  std::string form = scene::formEncode(fields);
  const std::size_t room = 60000 - form.size() - std::string("&pad=").size();
  ASSERT_LT(form.size(), 60000u);
  form += "&pad=" + std::string(room, 'p');
  ASSERT_EQ(form.size(), 60000u);
  httplib::Client client("127.0.0.1", server.syncPort());
  auto up = client.Post("/", form, "application/x-www-form-urlencoded");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 200) << up->body;
  auto back = client.Post("/",
                          scene::formEncode(scene::WebFormFields{{"synctype", "updatedata"},
                                                                 {"appId", "27"},
                                                                 {"phoneType", "android"},
                                                                 {"phoneId", "big"}}),
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(back);
  EXPECT_EQ(nlohmann::json::parse(back->body, nullptr, false).value("LevelScoreString", ""),
            scores);

  for (const std::size_t size : {std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1}}) {
    SCOPED_TRACE(size);
    std::string padded = scene::formEncode(fields);
    padded += "&pad=" + std::string(size - padded.size() - 5, 'p');
    auto res = client.Post("/", padded, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, size <= 64 * 1024 ? 200 : 413);
  }
}

// Far more slow clients than the service has threads hold their connections open; a normal
// request is answered all the same.
TEST(ServerLimits, SlowClientsDoNotStopOtherRequests) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  std::vector<std::unique_ptr<Socket>> slow;
  for (int i = 0; i < 120; ++i) {
    // Spread over a few addresses, under the per-address limit.
    const std::string from = "127.0.9." + std::to_string(1 + i % 4);
    for (int port : {server.syncPort(), server.contentPort()}) {
      slow.push_back(std::make_unique<Socket>(port, from.c_str()));
      ASSERT_TRUE(slow.back()->connected());
      slow.back()->send(i % 2 ? "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 50\r\n\r\nsyn"
                              : "GET /GameConfig/Vanta");
    }
  }
  httplib::Client sync("127.0.0.1", server.syncPort());
  sync.set_read_timeout(5, 0);
  auto config = sync.Post("/", "synctype=branddata&appId=27&phoneType=android&ver=0",
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->status, 200);
  httplib::Client content("127.0.0.1", server.contentPort());
  content.set_read_timeout(5, 0);
  auto list = content.Get(kListPath);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
}

// A client that keeps sending, a byte at a time, never finishes its request: it is cut at the
// request deadline, not kept for as long as it likes.
TEST(ServerLimits, ARequestThatNeverEndsIsCutAtItsDeadline) {
  orbserver::ServerOptions options;
  options.requestDeadlineSeconds = 1;
  ServerLogCapture log;
  RunningServer server(options);
  ASSERT_TRUE(server.ok());
  Socket trickle(server.syncPort());
  ASSERT_TRUE(trickle.connected());
  const std::string request = "POST / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(400, 'a');
  bool closed = false;
  for (std::size_t i = 0; i < request.size() && !closed; ++i) {
    trickle.send(request.substr(i, 1));
    closed = trickle.closedWithin(200);
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(log.contains("connection closed: request not complete"));
}

TEST(ServerLimits, OneAddressCannotTakeEveryConnection) {
  orbserver::ServerOptions options;
  options.connectionsPerAddress = 4;
  RunningServer server(options);
  ASSERT_TRUE(server.ok());
  // Six connections from one address: the daemon's threads accept in any order, so which two
  // are closed is open; that two are is not.
  std::vector<std::unique_ptr<Socket>> greedy;
  for (int i = 0; i < 6; ++i) {
    greedy.push_back(std::make_unique<Socket>(server.contentPort(), "127.0.8.1"));
    ASSERT_TRUE(greedy.back()->connected());
    greedy.back()->send("GET /");
  }
  std::vector<bool> closed(greedy.size(), false);
  int count = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (count < 2 && std::chrono::steady_clock::now() < until) {
    for (std::size_t i = 0; i < greedy.size(); ++i) {
      if (!closed[i] && greedy[i]->closedWithin(10)) {
        closed[i] = true;
        ++count;
      }
    }
  }
  for (std::size_t i = 0; i < greedy.size(); ++i) {
    if (!closed[i] && greedy[i]->closedWithin(0)) ++count;
  }
  EXPECT_EQ(count, 2);
  // Another address is served at once.
  const RawReply r = rawRequest(server.contentPort(), rawGet("GET", kListPath));
  EXPECT_EQ(r.status, 200);
}

// Refused connections are logged, but a flood of them cannot flood the log.
TEST(ServerLimits, AFloodOfRefusedConnectionsIsLoggedInMeasure) {
  orbserver::ServerOptions options;
  options.connectionsPerAddress = 1;
  ServerLogCapture log;
  RunningServer server(options);
  ASSERT_TRUE(server.ok());
  std::vector<std::unique_ptr<Socket>> flood;
  for (int i = 0; i < 80; ++i) {
    flood.push_back(std::make_unique<Socket>(server.contentPort(), "127.0.7.1"));
  }
  int refused = 0;
  for (auto& s : flood) refused += s->closedWithin(500) ? 1 : 0;
  EXPECT_GE(refused, 79);
  // One more, a second later, reports what was left out.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Socket late(server.contentPort(), "127.0.7.1");
  EXPECT_TRUE(late.closedWithin(2000));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int daemonLines = 0;
  for (const std::string& line : log.lines()) {
    if (line.rfind("content: ", 0) == 0) ++daemonLines;
  }
  EXPECT_LE(daemonLines, 2 * 20 + 2);
  EXPECT_TRUE(log.contains("more connection messages left out"));
}

// A full table gives way to a newcomer: the connection that has come least far with its
// request goes, the one waiting longest first, so a real client is answered at once.
TEST(ServerLimits, AFullTableGivesWayToANewClient) {
  orbserver::ServerOptions options;
  options.maxConnections = 5;
  options.requestDeadlineSeconds = 60;  // no deadline interferes here
  options.pressureDeadlineSeconds = 60;
  ServerLogCapture log;
  RunningServer server(options);
  ASSERT_TRUE(server.ok());
  std::vector<std::unique_ptr<Socket>> held;
  for (int i = 0; i < 5; ++i) {
    held.push_back(std::make_unique<Socket>(server.contentPort(),
                                            ("127.0.6." + std::to_string(i + 1)).c_str()));
    ASSERT_TRUE(held.back()->connected());
    // The first has sent its request line: it has come further than the others.
    if (i == 0) held.back()->send("GET /GameConfig/Vantacrest/levels.txt HTTP/1.1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const RawReply r = rawRequest(server.contentPort(), rawGet("GET", kListPath));
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(held[1]->closedWithin(5000));  // the oldest that sent nothing
  for (std::size_t i : {0u, 2u, 3u, 4u}) EXPECT_FALSE(held[i]->closedWithin(0)) << i;
  EXPECT_TRUE(log.contains("127.0.6.2 connection closed: the table is full, it gave way"));
}

// Under pressure the request deadline shortens: in a full table, connections that send
// nothing are cut at the pressure deadline, long before the minute a request may take else.
TEST(ServerLimits, DeadlinesShortenWhenTheTableIsFull) {
  orbserver::ServerOptions options;
  options.maxConnections = 4;
  options.requestDeadlineSeconds = 60;
  options.pressureDeadlineSeconds = 1;
  ServerLogCapture log;
  RunningServer server(options);
  ASSERT_TRUE(server.ok());
  std::vector<std::unique_ptr<Socket>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<Socket>(server.syncPort()));
    ASSERT_TRUE(idle.back()->connected());
  }
  // Those the sweep that finds the table full sees are cut; the sweeps after find it less
  // full, with a longer deadline. Some go, well within 30 s.
  bool anyClosed = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!anyClosed && std::chrono::steady_clock::now() < until) {
    for (auto& s : idle) anyClosed = anyClosed || s->closedWithin(50);
  }
  EXPECT_TRUE(anyClosed);
  EXPECT_TRUE(log.contains("connection closed: request not complete after"));
}

}  // namespace
}  // namespace server_test
