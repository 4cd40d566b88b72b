// The content server hands out the files of its folder and nothing outside it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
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

// A content folder with a secret next to it and a link that points out of it.
class EscapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One level below the temporary folder, so that "../secret.txt" names a file that really
    // exists.
    content = dir.path() / "content";
    std::filesystem::create_directories(content / "GameConfig/Vantacrest");
    std::filesystem::copy_file(sampleContent() / "GameConfig/Vantacrest/levels.txt",
                               content / "GameConfig/Vantacrest/levels.txt");
    // The unnamed stream closes at the end of the statement, so the text is on disk before a
    // server starts.
    std::ofstream(dir.path() / "secret.txt") << kSecret;
    std::ofstream(content / ".hidden") << kSecret;
    // Points at the parent of content: link/secret.txt lies outside, while link/content/... comes
    // back in.
    std::filesystem::create_directory_symlink(dir.path(), content / "link");
  }
  static constexpr const char* kSecret = "the-secret-of-the-house";
  TempDir dir;
  std::filesystem::path content;
};

TEST_F(EscapeTest, PathsThatLeaveTheFolderAreRefused) {
  ServerLogCapture log;
  RunningServer server({}, content);
  ASSERT_TRUE(server.ok());
  // Covers plain dot segments, the same with %2e, %2f and %5c for dot, slash and backslash,
  // targets in other forms, encoded control bytes, a broken escape, a hidden file, the link and
  // bare folders. "/./GameConfig/..." names a file that exists, so its refusal comes from the dot
  // segment and not from a missing file.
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
    // Sent raw, because a client library may tidy or re-encode the path before it leaves.
    const RawReply r = rawRequest(server.contentPort(), rawGet("GET", target));
    EXPECT_TRUE(r.status == 400 || r.status == 404) << r.status;
    // Checked on the whole reply, so the text may not turn up in an error page either.
    EXPECT_EQ(r.text.find(kSecret), std::string::npos);
  }
  // A control byte in the request line itself.
  EXPECT_EQ(rawRequest(server.contentPort(), "GET /a\x01 HTTP/1.1\r\nHost: x\r\n\r\n").status, 400);
  // A link that leads back inside is fine; so are the folder's own files.
  EXPECT_EQ(rawRequest(server.contentPort(),
                       rawGet("GET", "/link/content/GameConfig/Vantacrest/levels.txt"))
                .status,
            200);
  EXPECT_EQ(rawRequest(server.contentPort(), rawGet("GET", kListPath)).status, 200);
  // The status alone cannot tell a refusal from a file that was not found; the log shows that each
  // of these rules was reached.
  EXPECT_TRUE(log.contains("dot segment"));
  EXPECT_TRUE(log.contains("encoded separator"));
  EXPECT_TRUE(log.contains("resolves outside the content folder"));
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
