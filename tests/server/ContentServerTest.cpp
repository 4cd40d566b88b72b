// The content server hands out the files of its folder and nothing outside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ContentFiles.h"
#include "server/ServerTestSupport.h"

namespace server_test {
namespace {

const char* const kListPath = "/GameConfig/Vantacrest/levels.txt";

TEST(ContentServer, ServesTheLevelListAndEveryLevelItNamesAsStored) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  httplib::Client client("127.0.0.1", server.contentPort());
  auto list = client.Get(kListPath);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->status, 200);
  // The body is compared with the file's own bytes, so a server that parsed and rewrote the list
  // would fail here.
  const std::string stored = readFile(sampleContent() / "GameConfig/Vantacrest/levels.txt");
  EXPECT_EQ(list->body, stored);
  EXPECT_EQ(list->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(list->get_header_value("Content-Length"), std::to_string(stored.size()));

  // With exceptions off, bad JSON gives a discarded value that contains nothing, so the next check
  // fails instead of the parse throwing.
  const auto doc = nlohmann::json::parse(list->body, nullptr, false);
  ASSERT_TRUE(doc.contains("Levels"));
  ASSERT_FALSE(doc["Levels"].empty());
  for (const auto& entry : doc["Levels"]) {
    // Entries hold the level's file name without its extension.
    const std::string name = entry["F"].get<std::string>() + ".txt";
    SCOPED_TRACE(name);
    auto level = client.Get("/GameConfig/Vantacrest/" + name);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->status, 200);
    EXPECT_EQ(level->body, readFile(sampleContent() / "GameConfig/Vantacrest" / name));
  }
}

TEST(ContentServer, HeadAnnouncesTheLengthWithoutABody) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  // Read as raw text, since an HTTP client does not expect a body after HEAD and could hide stray
  // bytes.
  const RawReply head = rawRequest(server.contentPort(), rawGet("HEAD", kListPath));
  EXPECT_EQ(head.status, 200);
  const std::size_t size = readFile(sampleContent() / "GameConfig/Vantacrest/levels.txt").size();
  EXPECT_NE(head.text.find("Content-Length: " + std::to_string(size) + "\r\n"), std::string::npos);
  // The 4 skips the blank line's "\r\n\r\n". If that is absent, npos + 4 wraps to 3 and the
  // leftover text fails the compare.
  EXPECT_EQ(head.text.substr(head.text.find("\r\n\r\n") + 4), "");
}

// The browser build's page, served from another origin, may read the replies; no other page.
TEST(ContentServer, OnlyTheAllowedOriginMayReadTheReplies) {
  orbserver::ServerOptions options;
  options.allowOrigin = "http://127.0.0.1:8000";
  RunningServer server(options);
  ASSERT_TRUE(server.ok());
  struct Case {
    const char* origin;  // nullptr: no Origin header
    bool allowed;
  };
  for (const Case c : {Case{"http://127.0.0.1:8000", true}, Case{"http://evil.example", false},
                       Case{"http://127.0.0.1:8001", false}, Case{nullptr, false}}) {
    SCOPED_TRACE(c.origin ? c.origin : "(none)");
    for (const int port : {server.contentPort(), server.syncPort()}) {
      httplib::Client client("127.0.0.1", port);
      httplib::Headers headers;
      if (c.origin) headers.emplace("Origin", c.origin);
      auto reply = client.Get(kListPath, headers);
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
      EXPECT_EQ(reply->get_header_value("Vary"), "Origin");
    }
  }
  // Without the option no page of another origin may read them.
  RunningServer plain;
  ASSERT_TRUE(plain.ok());
  httplib::Client client("127.0.0.1", plain.contentPort());
  auto reply = client.Get(kListPath, {{"Origin", "http://127.0.0.1:8000"}});
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->has_header("Access-Control-Allow-Origin"));
}

// A content folder with a secret next to it and a link that points out of it.
class EscapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content = dir.path() / "content";
    std::filesystem::create_directories(content / "GameConfig/Vantacrest");
    std::filesystem::copy_file(sampleContent() / "GameConfig/Vantacrest/levels.txt",
                               content / "GameConfig/Vantacrest/levels.txt");
    std::ofstream(dir.path() / "secret.txt") << kSecret;
    std::ofstream(content / ".hidden") << kSecret;
    std::filesystem::create_directory_symlink(dir.path(), content / "link");
    std::filesystem::create_directory_symlink("GameConfig", content / "alias");
  }
  static constexpr const char* kSecret = "the-secret-of-the-house";
  TempDir dir;
  std::filesystem::path content;
};

TEST_F(EscapeTest, PathsThatLeaveTheFolderAreRefused) {
  ServerLogCapture log;
  RunningServer server({}, content);
  ASSERT_TRUE(server.ok());
  const std::vector<const char*> targets = {
      "/../secret.txt",
      "/GameConfig/../../secret.txt",
      "/GameConfig/Vantacrest/../../../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/GameConfig%2f..%2f..%2fsecret.txt",
      "/..%5csecret.txt",
      "/..\\secret.txt",
      "//secret.txt",
      "/./GameConfig/Vantacrest/levels.txt",
      "http://127.0.0.1/../secret.txt",
      "secret.txt",
      "/GameConfig/Vantacrest/levels.txt%00.png",
      "/GameConfig/Vantacrest/levels.txt%0a",
      "/%zz",
      "/.hidden",
      "/link/secret.txt",
      "/GameConfig/",
      "/",
  };
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    const RawReply r = rawRequest(server.contentPort(), rawGet("GET", target));
    EXPECT_TRUE(r.status == 400 || r.status == 404) << r.status;
    EXPECT_EQ(r.text.find(kSecret), std::string::npos);
  }
  // A control byte in the request line itself.
  EXPECT_EQ(rawRequest(server.contentPort(), "GET /a\x01 HTTP/1.1\r\nHost: x\r\n\r\n").status, 400);
  // A link that leaves the folder is not followed even where it would lead back inside; one
  // that stays inside is (where the kernel can check that); the folder's own files are served.
  EXPECT_EQ(rawRequest(server.contentPort(),
                       rawGet("GET", "/link/content/GameConfig/Vantacrest/levels.txt"))
                .status,
            404);
  EXPECT_EQ(rawRequest(server.contentPort(), rawGet("GET", "/alias/Vantacrest/levels.txt")).status,
            200);
  EXPECT_EQ(rawRequest(server.contentPort(), rawGet("GET", kListPath)).status, 200);
  EXPECT_TRUE(log.contains("dot segment"));
  EXPECT_TRUE(log.contains("encoded separator"));
  EXPECT_TRUE(log.contains("resolves outside the content folder"));
}

// Where the path is walked one name at a time (kernels without openat2), no link is followed.
TEST_F(EscapeTest, WalkingFollowsNoLink) {
  orbserver::useOpenat2(false);
  RunningServer server({}, content);
  ASSERT_TRUE(server.ok());
  EXPECT_EQ(rawRequest(server.contentPort(), rawGet("GET", "/link/secret.txt")).status, 404);
  EXPECT_EQ(rawRequest(server.contentPort(), rawGet("GET", "/alias/Vantacrest/levels.txt")).status,
            404);
  EXPECT_EQ(rawRequest(server.contentPort(), rawGet("GET", kListPath)).status, 200);
  orbserver::useOpenat2(true);
}

// A folder inside is swapped, again and again, with a link to a folder outside holding a file
// of the same name: however the swaps fall between the server's steps, the outside file is
// never served.
class LinkSwapTest : public EscapeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LinkSwapTest, ALinkSwappedDuringRequestsNeverServesOutside) {
  orbserver::useOpenat2(GetParam());
  const std::filesystem::path outside = dir.path() / "outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "file.txt") << kSecret;
  std::filesystem::create_directories(content / "swap");
  std::ofstream(content / "swap/file.txt") << "inside";
  std::filesystem::create_directory_symlink(outside, content / ".spare");
  ServerLogCapture log;
  RunningServer server({}, content);
  ASSERT_TRUE(server.ok());
  std::atomic<bool> done{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    const std::string a = (content / "swap").string();
    const std::string b = (content / ".spare").string();
    while (!done.load()) {
      if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  httplib::Client client("127.0.0.1", server.contentPort());
  client.set_keep_alive(true);
  int leaks = 0, served = 0;
  for (int i = 0; i < 4000; ++i) {
    auto res = client.Get("/swap/file.txt");
    if (!res) continue;
    if (res->body.find(kSecret) != std::string::npos) ++leaks;
    if (res->status == 200) ++served;
  }
  done = true;
  swapper.join();
  orbserver::useOpenat2(true);
  EXPECT_EQ(leaks, 0);
  EXPECT_GT(served, 0);  // the inside file was there to be served
  EXPECT_GT(swaps.load(), 1000);
}

INSTANTIATE_TEST_SUITE_P(OpenedHow, LinkSwapTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Openat2" : "Walking"; });

// Every descriptor taken while a request is under way: the file is an error reply, and so is
// the configuration, which must not announce an older level list for want of reading it.
TEST(ContentServer, WithoutDescriptorsFilesAndTheListVersionAreErrors) {
  ServerLogCapture log;
  RunningServer server;
  ASSERT_TRUE(server.ok());
  httplib::Client content("127.0.0.1", server.contentPort());
  httplib::Client sync("127.0.0.1", server.syncPort());
  content.set_keep_alive(true);
  sync.set_keep_alive(true);
  const std::string form = "synctype=branddata&appId=27&phoneType=android&ver=0";
  // Connected (and answered once) before the descriptors run out.
  ASSERT_TRUE(content.Get(kListPath));
  auto before = sync.Post("/", form, "application/x-www-form-urlencoded");
  ASSERT_TRUE(before);
  ASSERT_EQ(before->status, 200);
  const int version = nlohmann::json::parse(before->body).value("CongfigVersion", 0);
  ASSERT_GT(version, 1);
  int fileStatus = 0, configStatus = 0;
  std::string configBody;
  {
    DescriptorsTaken taken;
    ASSERT_TRUE(taken.ok());
    auto file = content.Get(kListPath);
    auto config = sync.Post("/", form, "application/x-www-form-urlencoded");
    if (file) fileStatus = file->status;
    if (config) {
      configStatus = config->status;
      configBody = config->body;
    }
  }
  EXPECT_EQ(fileStatus, 500);
  EXPECT_EQ(configStatus, 500) << configBody;
  EXPECT_TRUE(log.contains("Too many open files"));
  // Once descriptors are back, so is the version.
  auto after = sync.Post("/", form, "application/x-www-form-urlencoded");
  ASSERT_TRUE(after);
  EXPECT_EQ(nlohmann::json::parse(after->body).value("CongfigVersion", 0), version);
}

TEST(ContentServer, OnlyGetAndHeadAreServed) {
  ServerLogCapture log;
  RunningServer server;
  ASSERT_TRUE(server.ok());
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
    SCOPED_TRACE(method);
    // The body matches its Content-Length, so the request is complete and only the method can be
    // the reason for the answer.
    const RawReply r =
        rawRequest(server.contentPort(), std::string(method) + " " + kListPath +
                                             " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                             "Content-Length: 3\r\n\r\nabc");
    EXPECT_EQ(r.status, 405);
    EXPECT_NE(r.text.find("Allow: GET, HEAD\r\n"), std::string::npos);
  }
  // A method the server does not know gets 501, unlike the known but refused ones above with 405.
  EXPECT_EQ(rawRequest(server.contentPort(), rawGet("BREW", kListPath)).status, 501);
  EXPECT_TRUE(log.contains("content 127.0.0.1 PUT /GameConfig/Vantacrest/levels.txt 405"));
}

TEST(ContentServer, MissingFilesAre404) {
  RunningServer server;
  ASSERT_TRUE(server.ok());
  httplib::Client client("127.0.0.1", server.contentPort());
  auto res = client.Get("/GameConfig/Vantacrest/Level99.txt");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

TEST(ContentServer, ContentTypesFollowTheExtension) {
  // The upper-case TXT shows that case is ignored, and the name without an extension gets the
  // general binary type.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"levels.txt", "text/plain; charset=utf-8"},
      {"Level21.TXT", "text/plain; charset=utf-8"},
      {"icon.png", "image/png"},
      {"photo.jpeg", "image/jpeg"},
      {"a.json", "application/json"},
      {"blob", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(orbserver::contentTypeFor(name), type) << name;
}

TEST(ContentServer, LevelListVersionComesFromTheList) {
  TempDir dir;
  std::string note;
  // With no list in the folder the version falls back to 1, and the note names the file.
  EXPECT_EQ(orbserver::levelListVersion(dir.path(), note), 1);
  EXPECT_NE(note.find("levels.txt"), std::string::npos);
  std::filesystem::create_directories(dir.path() / "GameConfig/Vantacrest");
  const auto write = [&](const char* text) {
    // Opening truncates the file, so each call replaces the previous text, and it is closed before
    // the version is read.
    std::ofstream(dir.path() / "GameConfig/Vantacrest/levels.txt") << text;
  };
  write(R"({"Version": 9, "Levels": []})");
  note.clear();
  EXPECT_EQ(orbserver::levelListVersion(dir.path(), note), 9);
  EXPECT_EQ(note, "");
  // A version given as a string, a zero, a document that is not an object, and broken JSON all
  // fall back to 1.
  for (const char* bad : {R"({"Version": "9"})", R"({"Version": 0})", "[1]", "{"}) {
    write(bad);
    // Cleared each time, so a note left by the previous case cannot satisfy the check below.
    note.clear();
    EXPECT_EQ(orbserver::levelListVersion(dir.path(), note), 1) << bad;
    EXPECT_NE(note, "") << bad;
  }
}

}  // namespace
}  // namespace server_test
