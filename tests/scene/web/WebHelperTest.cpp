#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "scene/web/Web.h"
#include "support/LoopbackServer.h"

using namespace std::chrono_literals;
using scene::WebClient;
using scene::WebRequest;
using services_test::LoopbackServer;

namespace {

void routes(const LoopbackServer::Request& request, LoopbackServer::Reply& reply) {
  if (request.target == "/hello") {
    reply.send(LoopbackServer::response(200, "\xEF\xBB\xBFhello levels"));
  } else if (request.target == "/form") {
    reply.send(LoopbackServer::response(200, "{\"state\":\"success\"}"));
  } else if (request.target == "/stall-body") {
    reply.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n");
    reply.send(std::string(10, 'z'));
    reply.pause(20s);
  } else if (request.target == "/stall-headers") {
    reply.pause(20s);
  } else {
    reply.send(LoopbackServer::response(404, "not here"));
  }
}

scene::WebLimits quickLimits() {
  scene::WebLimits limits;
  limits.connectTimeout = 2s;
  limits.stallTimeout = 5s;
  limits.totalTimeout = 30s;
  limits.maxBodyBytes = 1000;
  return limits;
}

// Helpers run on threads of the test, each on its own socket pair.
class WebHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.started());
    scene::setWebHelper(threadHelper(20s));
    client = std::make_unique<WebClient>(quickLimits());
  }
  void TearDown() override {
    client.reset();  // each helper ends once the client lets go
    scene::setWebHelper({});
  }

  scene::WebHelper threadHelper(std::chrono::milliseconds idle) {
    scene::WebHelper h;
    h.idleClose = idle;
    h.connect = [this] {
      int pair[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
      ++connects;
      helperEnds.push_back(pair[1]);
      threads.list.emplace_back([this, fd = pair[1]] {
        scene::runWebHelper(fd);
        ++ended;
      });
      return pair[0];
    };
    return h;
  }

  void runUntilDone(const WebRequest& request) {
    for (int frame = 0; frame < 3000 && !request.done(); ++frame) {
      client->poll();
      std::this_thread::sleep_for(2ms);
    }
  }

  struct Threads {
    std::vector<std::thread> list;
    ~Threads() {
      for (auto& t : list) t.join();
    }
  };
  struct Fds {
    std::vector<int> list;
    ~Fds() {
      for (int fd : list) ::close(fd);
    }
  };
  // Closed after the threads that use them have ended.
  Fds fds;
  Threads threads;
  std::vector<int>& helperEnds = fds.list;
  std::atomic<int> connects{0};
  std::atomic<int> ended{0};
  LoopbackServer server{routes};
  std::unique_ptr<WebClient> client;
};

TEST_F(WebHelperTest, RequestsGoThroughOneHelperAndEndAsTheyWouldHere) {
  auto hello = client->get(server.url("/hello"));
  auto form = client->post(server.url("/form"), {{"a", "1"}, {"b", "x y"}});
  auto missing = client->get(server.url("/missing"));
  auto ftp = client->get("ftp://127.0.0.1/x");
  EXPECT_TRUE(ftp->done()) << "refused before it reaches the helper";
  EXPECT_NE(ftp->error().find("not allowed"), std::string::npos);
  runUntilDone(*hello);
  runUntilDone(*form);
  runUntilDone(*missing);

  EXPECT_EQ(hello->error(), "");
  EXPECT_EQ(hello->status(), 200);
  EXPECT_FLOAT_EQ(hello->progress(), 1.0f);
  EXPECT_EQ(hello->text(), "hello levels");
  EXPECT_EQ(form->text(), "{\"state\":\"success\"}");
  ASSERT_TRUE(missing->done());
  EXPECT_NE(missing->error().find("404"), std::string::npos) << missing->error();
  EXPECT_TRUE(missing->bytes().empty());
  EXPECT_EQ(client->pendingCount(), 0u);
  EXPECT_EQ(connects, 1);

  bool sawForm = false;
  for (const auto& r : server.received()) {
    if (r.target != "/form") continue;
    sawForm = true;
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "a=1&b=x+y");
  }
  EXPECT_TRUE(sawForm);
}

TEST_F(WebHelperTest, ProgressArrivesWhileUnderWayAndADroppedRequestIsCancelled) {
  auto request = client->get(server.url("/stall-body"));
  for (int frame = 0; frame < 2000 && request->progress() == 0.0f; ++frame) {
    client->poll();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_FALSE(request->done());
  EXPECT_FLOAT_EQ(request->progress(), 0.1f);
  request.reset();
  client->poll();
  EXPECT_EQ(client->pendingCount(), 0u);
  // The helper goes on serving after the cancel.
  auto hello = client->get(server.url("/hello"));
  runUntilDone(*hello);
  EXPECT_EQ(hello->text(), "hello levels");
}

TEST_F(WebHelperTest, AHelperThatEndsFailsItsRequestsAndTheNextRequestStartsAnother) {
  auto stalled = client->get(server.url("/stall-headers"));
  client->poll();
  ASSERT_EQ(helperEnds.size(), 1u);
  ::shutdown(helperEnds[0], SHUT_RDWR);
  runUntilDone(*stalled);
  ASSERT_TRUE(stalled->done());
  EXPECT_EQ(stalled->error(), "the web helper ended");

  auto hello = client->get(server.url("/hello"));
  runUntilDone(*hello);
  EXPECT_EQ(hello->text(), "hello levels");
  EXPECT_EQ(connects, 2);
}

// Found out only when the next request cannot be sent: that request goes to a new helper.
TEST_F(WebHelperTest, AHelperThatEndedWhileNothingWasAskedIsReplacedByTheNextRequest) {
  auto first = client->get(server.url("/hello"));
  runUntilDone(*first);
  ASSERT_EQ(helperEnds.size(), 1u);
  ::shutdown(helperEnds[0], SHUT_RDWR);
  auto second = client->get(server.url("/hello"));
  runUntilDone(*second);
  EXPECT_EQ(second->error(), "");
  EXPECT_EQ(second->text(), "hello levels");
  EXPECT_EQ(connects, 2);
}

TEST_F(WebHelperTest, AnIdleHelperIsLetGoAndAnotherStartsWhenNeeded) {
  client.reset();
  scene::setWebHelper(threadHelper(30ms));
  client = std::make_unique<WebClient>(quickLimits());
  auto first = client->get(server.url("/hello"));
  runUntilDone(*first);
  for (int frame = 0; frame < 2000 && ended == 0; ++frame) {
    client->poll();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(ended, 1) << "let go once nothing was pending";
  auto second = client->get(server.url("/hello"));
  runUntilDone(*second);
  EXPECT_EQ(second->text(), "hello levels");
  EXPECT_EQ(connects, 2);
}

TEST_F(WebHelperTest, GarbledRepliesAndAMissingHelperEndRequestsWithAReason) {
  client.reset();
  scene::WebHelper liar;
  liar.connect = [this] {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    helperEnds.push_back(pair[1]);
    // A frame no helper sends: a length past any body.
    const char garbage[] =
        "\xff\xff\xff\xff"
        "D";
    EXPECT_EQ(::write(pair[1], garbage, 5), 5);
    return pair[0];
  };
  scene::setWebHelper(liar);
  client = std::make_unique<WebClient>(quickLimits());
  auto request = client->get(server.url("/hello"));
  runUntilDone(*request);
  EXPECT_EQ(request->error(), "garbled reply from the web helper");

  client.reset();
  scene::WebHelper none;
  none.connect = [] { return -1; };
  scene::setWebHelper(none);
  client = std::make_unique<WebClient>(quickLimits());
  auto refused = client->get(server.url("/hello"));
  EXPECT_TRUE(refused->done());
  EXPECT_EQ(refused->error(), "no transfer engine");
  EXPECT_EQ(scene::spawnWebHelper({"/nonexistent/orbelle"}).connect(), -1);
}

// The helper's own end ends on a frame it cannot read instead of guessing at it.
TEST(WebHelperSide, AGarbledRequestEndsTheHelper) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  // A request frame cut short: its URL's length runs past the frame.
  const char frame[] =
      "\x0a\x00\x00\x00"
      "R\x01\x00\x00\x00\x00\x00\x00\x00\x00";
  ASSERT_EQ(::write(pair[0], frame, 14), 14);
  EXPECT_EQ(scene::runWebHelper(pair[1]), 2);
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
