#include <gtest/gtest.h>

#include <thread>

#include "scene/storage/Files.h"
#include "scene/web/Web.h"
#include "support/LoopbackServer.h"
#include "support/ServiceTestSupport.h"

using namespace std::chrono_literals;
using scene::AllowFile;
using scene::WebClient;
using scene::WebLimits;
using scene::WebRequest;
using services_test::LoopbackServer;

namespace {

// Simulated frames: poll, then a short sleep, as the game loop does. The frame bound is a
// safety net against a hung test, not a speed requirement.
int runFrames(WebClient& client, const WebRequest& request, int maxFrames = 3000) {
  int frames = 0;
  while (!request.done() && frames < maxFrames) {
    client.poll();
    ++frames;
    if (!request.done()) std::this_thread::sleep_for(5ms);
  }
  return frames;
}

WebLimits quickLimits() {
  WebLimits limits;
  limits.connectTimeout = 2s;
  limits.stallTimeout = 1s;
  limits.totalTimeout = 30s;
  limits.maxBodyBytes = 1000;
  return limits;
}

// Serves fixed paths; anything unknown is a 404.
void routes(const LoopbackServer::Request& request, LoopbackServer::Reply& reply) {
  const std::string& target = request.target;
  if (target == "/hello") {
    reply.send(LoopbackServer::response(200, "\xEF\xBB\xBFhello levels"));
  } else if (target == "/form") {
    reply.send(LoopbackServer::response(200, "{\"state\":\"success\"}"));
  } else if (target == "/broken") {
    reply.send(LoopbackServer::response(500, "oops"));
  } else if (target == "/big-announced") {
    reply.send(LoopbackServer::response(200, std::string(1001, 'x')));
  } else if (target == "/big-unannounced") {
    // No length: the cap must be enforced while the body arrives.
    reply.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < 20 && reply.send(std::string(100, 'y')); ++i) reply.pause(2ms);
  } else if (target == "/to-file") {
    reply.send(LoopbackServer::response(302, "", "Location: file:///etc/hostname\r\n"));
  } else if (target == "/loop") {
    reply.send(LoopbackServer::response(302, "", "Location: /loop\r\n"));
  } else if (target.starts_with("/form-moved-")) {
    // "/form-moved-301" and the like send the form on to /form.
    const int status = std::stoi(target.substr(12));
    reply.send(LoopbackServer::response(status, "", "Location: /form\r\n"));
  } else if (target == "/moved") {
    reply.send(LoopbackServer::response(301, "", "Location: /hello\r\n"));
  } else if (target == "/stall-body") {
    reply.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n");
    reply.send(std::string(10, 'z'));
    reply.pause(20s);
  } else if (target == "/stall-headers") {
    reply.pause(20s);
  } else if (target == "/slow") {
    reply.pause(150ms);
    reply.send(LoopbackServer::response(200, "late"));
  } else {
    reply.send(LoopbackServer::response(404, "not here"));
  }
}

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.started()); }
  LoopbackServer server{routes};
  WebClient client{quickLimits()};
};

TEST_F(WebTest, GetDeliversBodyAsTextAndBytes) {
  auto request = client.get(server.url("/hello"));
  runFrames(client, *request);
  ASSERT_TRUE(request->done());
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->status(), 200);
  EXPECT_FLOAT_EQ(request->progress(), 1.0f);
  EXPECT_EQ(request->text(), "hello levels");  // byte order mark dropped
  EXPECT_EQ(request->bytes().size(), 15u);
  EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(WebTest, RedirectWithinLimitIsFollowed) {
  auto request = client.get(server.url("/moved"));
  runFrames(client, *request);
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->text(), "hello levels");
}

TEST_F(WebTest, FormPostSendsFieldsEncodedInOrder) {
  scene::WebFormFields fields = {{"synctype", "2"},
                                 {"appId", "a b&c=d"},
                                 {"PName", "Zo\xC3\xAB/+%"},
                                 {"Emails", ""},
                                 {"a.b-c_d*", "~!"}};
  auto request = client.post(server.url("/form"), fields);
  runFrames(client, *request);
  ASSERT_EQ(request->error(), "");
  EXPECT_EQ(request->text(), "{\"state\":\"success\"}");

  auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].headers["content-type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(received[0].body,
            "synctype=2&appId=a+b%26c%3Dd&PName=Zo%C3%AB%2F%2B%25&Emails=&a.b-c_d*=%7E%21");
}

// However the service moves, the form arrives as the same POST with the same fields; a GET
// without them would reach a page whose reply the game must not take for the service's.
TEST_F(WebTest, RedirectedPostKeepsItsMethodAndFields) {
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    const size_t before = server.received().size();
    auto request = client.post(server.url("/form-moved-" + std::to_string(status)),
                               {{"synctype", "updatedata"}, {"phoneId", "a b"}});
    runFrames(client, *request);
    ASSERT_EQ(request->error(), "");
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->text(), "{\"state\":\"success\"}");
    const auto received = server.received();
    ASSERT_EQ(received.size(), before + 2);
    EXPECT_EQ(received[before].target, "/form-moved-" + std::to_string(status));
    EXPECT_EQ(received[before + 1].target, "/form");
    EXPECT_EQ(received[before + 1].method, "POST");
    EXPECT_EQ(received[before + 1].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received[before + 1].body, "synctype=updatedata&phoneId=a+b");
  }
}

struct FailureCase {
  const char* name;
  std::string url;       // a path on the test server when it starts with '/'
  const char* expected;  // part of the error text
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class WebFailureTest : public WebTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WebFailureTest, EndsWithErrorText) {
  const FailureCase& failure = GetParam();
  std::string url = failure.url.starts_with("/") ? server.url(failure.url) : failure.url;
  auto request = client.get(url);
  runFrames(client, *request);
  ASSERT_TRUE(request->done());
  EXPECT_NE(request->error().find(failure.expected), std::string::npos) << request->error();
  EXPECT_LT(request->progress(), 1.0f);
  EXPECT_TRUE(request->bytes().empty());
  EXPECT_FALSE(request->image().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebFailureTest,
    ::testing::Values(FailureCase{"NotFound", "/missing", "404"},
                      FailureCase{"ServerError", "/broken", "500"},
                      FailureCase{
                          "Refused",
                          "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/",
                          "connect"},
                      FailureCase{"AnnouncedBodyTooLarge", "/big-announced", "larger than 1000"},
                      FailureCase{"ArrivingBodyTooLarge", "/big-unannounced", "larger than 1000"},
                      FailureCase{"RedirectToFile", "/to-file", "not supported"},
                      FailureCase{"TooManyRedirects", "/loop", "redirect"},
                      FailureCase{"Ftp", "ftp://127.0.0.1/x", "not allowed"},
                      FailureCase{"FileWithoutPermission", "file:///etc/hostname", "not allowed"},
                      FailureCase{"NoScheme", "127.0.0.1/hello", "not allowed"}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST_F(WebTest, PostRefusesFileAddressesEvenWhenPresent) {
  auto request = client.post("file:///etc/hostname", {{"a", "b"}});
  EXPECT_TRUE(request->done());
  EXPECT_NE(request->error().find("not allowed"), std::string::npos);
}

class WebStallTest : public WebTest, public ::testing::WithParamInterface<const char*> {};

// Frames keep running while the server stalls; the stall limit (1 s here) ends the request,
// not the total limit (30 s) nor the server, which would hold on for 20 s.
TEST_P(WebStallTest, StalledTransferEndsWithStallError) {
  auto request = client.get(server.url(GetParam()));
  int frames = runFrames(client, *request);
  ASSERT_TRUE(request->done());
  EXPECT_GT(frames, 10);
  EXPECT_EQ(request->error(), "stalled: nothing received for 1000 ms");
}

INSTANTIATE_TEST_SUITE_P(Paths, WebStallTest, ::testing::Values("/stall-body", "/stall-headers"));

TEST_F(WebTest, ProgressReportsThePartReceived) {
  auto request = client.get(server.url("/stall-body"));
  for (int frame = 0; frame < 2000 && request->progress() == 0.0f && !request->done(); ++frame) {
    client.poll();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_FALSE(request->done());
  EXPECT_FLOAT_EQ(request->progress(), 0.1f);  // 10 of 100 announced bytes
}

TEST_F(WebTest, DroppedPendingRequestIsCancelled) {
  auto request = client.get(server.url("/stall-headers"));
  client.poll();
  ASSERT_EQ(client.pendingCount(), 1u);
  request.reset();
  client.poll();
  EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(WebTest, DestroyingTheClientEndsPendingRequests) {
  auto other = std::make_unique<WebClient>(quickLimits());
  auto request = other->get(server.url("/stall-headers"));
  other->poll();
  other.reset();
  EXPECT_TRUE(request->done());
  EXPECT_EQ(request->error(), "cancelled");
}

TEST_F(WebTest, ImageDecodesPngBody) {
  scene::Image picture{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
  auto png = scene::encodePng(picture);
  LoopbackServer pictures([&](const LoopbackServer::Request&, LoopbackServer::Reply& reply) {
    reply.send(LoopbackServer::response(
        200, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
  });
  WebLimits limits = quickLimits();
  limits.maxBodyBytes = 100000;
  WebClient pictureClient(limits);
  auto request = pictureClient.get(pictures.url("/icon.png"));
  runFrames(pictureClient, *request);
  auto image = request->image();
  ASSERT_TRUE(image.has_value()) << request->error();
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->rgba, picture.rgba);
}

// A replay needs each request to end in the same frame every time, however slow the network.
TEST_F(WebTest, InLockstepARequestEndsAtTheFirstPoll) {
  WebLimits limits = quickLimits();
  limits.lockstep = true;
  WebClient lockstep(limits);
  auto slow = lockstep.get(server.url("/slow"));
  auto refused =
      lockstep.get("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/");
  EXPECT_FALSE(slow->done());
  lockstep.poll();
  ASSERT_TRUE(slow->done());
  EXPECT_EQ(slow->error(), "");
  EXPECT_EQ(slow->text(), "late");
  ASSERT_TRUE(refused->done());
  EXPECT_NE(refused->error().find("connect"), std::string::npos) << refused->error();
  EXPECT_EQ(lockstep.pendingCount(), 0u);

  // Without it the slow reply is still under way after the first poll.
  auto unhurried = client.get(server.url("/slow"));
  client.poll();
  EXPECT_FALSE(unhurried->done());
  runFrames(client, *unhurried);
  EXPECT_EQ(unhurried->text(), "late");
}

TEST(WebFileTest, FileAddressesReadTheCacheWhenAllowed) {
  services_test::TempDir dir;
  const std::string present = dir.file("levels.txt");
  ASSERT_TRUE(scene::writeText(present, "{\"Levels\":[]}\n"));
  WebClient client(quickLimits());

  auto found = client.get("file://" + present, AllowFile::Yes);
  auto missing = client.get("file://" + dir.file("none.txt"), AllowFile::Yes);
  runFrames(client, *found);
  runFrames(client, *missing);

  EXPECT_EQ(found->error(), "");
  EXPECT_FLOAT_EQ(found->progress(), 1.0f);
  EXPECT_EQ(found->text(), "{\"Levels\":[]}\n");
  ASSERT_TRUE(missing->done());
  EXPECT_FALSE(missing->error().empty());
}

TEST(WebFormEncodeTest, EncodesBytesOutsideTheSafeSet) {
  EXPECT_EQ(scene::formEncode(std::string_view("\x01\xFF\n\r", 4)), "%01%FF%0A%0D");
  EXPECT_EQ(scene::formEncode(std::string_view("a\0b", 3)), "a%00b");
  EXPECT_EQ(scene::formEncode(scene::WebFormFields{}), "");
}

}  // namespace
