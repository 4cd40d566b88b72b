// The server process under the system's limits: file size and descriptors.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/web/Web.h"
#include "server/ServerProcess.h"

namespace server_test {
namespace {

scene::WebFormFields upload(const std::string& device, const std::string& scores,
                            const std::string& stars) {
  return {{"synctype", "updatedata"}, {"appId", "27"},         {"phoneType", "android"},
          {"phoneId", device},        {"gems", "1"},           {"score", "5"},
          {"lStarString", stars},     {"lScoreString", scores}};
}

// Under a file-size limit the store's writes fail (and SIGXFSZ must not end the process): the
// upload that hits it is answered 500, and every upload answered 200 before is kept.
TEST(ServerResources, AFileSizeLimitFailsWritesWithoutEndingTheServer) {
  TempDir dir;
  ServerProcess server(dir.path() / "data", "", dir.path() / "server.log",
                       {"/usr/bin/prlimit", "--fsize=262144"});
  ASSERT_TRUE(server.ok()) << server.errors();
  httplib::Client client("127.0.0.1", server.syncPort());
  client.set_read_timeout(10, 0);
  std::string stars;
  for (int i = 0; i < 1000; ++i) stars += i ? "|0" : "0";
  std::vector<std::pair<std::string, std::string>> kept;  // device, score string
  int failed = 0;
  for (int d = 0; d < 80 && failed == 0; ++d) {
    std::string scores;
    for (int i = 0; i < 1000; ++i) scores += (i ? "|" : "") + std::to_string(100000000 + d + i);
    const std::string device = "dev" + std::to_string(d);
    auto res = client.Post("/", scene::formEncode(upload(device, scores, stars)),
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << "no answer to upload " << d << "\n" << server.errors();
    if (res->status == 200) {
      kept.emplace_back(device, scores);
    } else {
      EXPECT_EQ(res->status, 500) << res->body;
      ++failed;
    }
  }
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(kept.empty());
  ASSERT_TRUE(server.running());
  auto config = client.Post("/", "synctype=branddata&appId=27&phoneType=android&ver=0",
                            "application/x-www-form-urlencoded");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->status, 200);
  for (const auto& [device, scores] : kept) {
    SCOPED_TRACE(device);
    auto back = client.Post("/",
                            scene::formEncode(scene::WebFormFields{{"synctype", "updatedata"},
                                                                   {"appId", "27"},
                                                                   {"phoneType", "android"},
                                                                   {"phoneId", device}}),
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(back);
    EXPECT_EQ(nlohmann::json::parse(back->body, nullptr, false).value("LevelScoreString", ""),
              scores);
  }
  server.terminate();
}

std::string limitsLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Max open files", 0) == 0) return line;
  }
  return {};
}

// At start the soft descriptor limit is raised to the hard one.
TEST(ServerResources, TheSoftDescriptorLimitIsRaisedToTheHardOne) {
  TempDir dir;
  ServerProcess server(dir.path() / "data", "", dir.path() / "server.log",
                       {"/usr/bin/prlimit", "--nofile=512:4096"});
  ASSERT_TRUE(server.ok()) << server.errors();
  const std::string line = limitsLine(server.pid());
  EXPECT_NE(line.find(" 4096 "), std::string::npos) << line;
  EXPECT_EQ(line.find(" 512 "), std::string::npos) << line;
  server.terminate();
}

// Under a low descriptor limit the connection caps shrink to fit it: a flood of one service
// takes its own share only, and the other service still answers, as does the flooded one.
TEST(ServerResources, ConnectionCapsFitTheDescriptorLimit) {
  TempDir dir;
  ServerProcess server(dir.path() / "data", "", dir.path() / "server.log",
                       {"/usr/bin/prlimit", "--nofile=400:400"}, {"--per-address", "1000"});
  ASSERT_TRUE(server.ok()) << server.errors();
  const std::string marker = "descriptor limit 400: at most ";
  const std::string text = server.errors();
  const std::size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos) << text;
  const int cap = std::stoi(text.substr(at + marker.size()));
  EXPECT_GT(cap, 10);
  EXPECT_LT(cap * 3, 400);
  std::vector<int> flood;
  for (int i = 0; i < 400; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(server.contentPort()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
      flood.push_back(fd);
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  httplib::Client sync("127.0.0.1", server.syncPort());
  sync.set_read_timeout(5, 0);
  auto config = sync.Post("/", "synctype=branddata&appId=27&phoneType=android&ver=0",
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->status, 200);
  // The flooded service gives way to a real request once it has taken in the flood.
  int status = 0;
  for (int attempt = 0; attempt < 5 && status != 200; ++attempt) {
    status =
        rawRequest(server.contentPort(), rawGet("GET", "/GameConfig/Vantacrest/levels.txt")).status;
  }
  EXPECT_EQ(status, 200);
  for (int fd : flood) ::close(fd);
  EXPECT_TRUE(server.running());
  server.terminate();
}

}  // namespace
}  // namespace server_test
