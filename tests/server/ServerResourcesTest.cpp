// The server process under the system's limits: file size and descriptors.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/Web.h"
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

}  // namespace
}  // namespace server_test
