// `make run`'s script: the game against a server it starts on loopback and stops afterwards, or,
// when a port is taken, one line and the game offline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "server/ServerTestSupport.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kScript = fs::path(ORBELLE_SOURCE_DIR) / "scripts/run-online.sh";
// The build the game belongs to: <build>/src/orbelle.
const fs::path kBuild = fs::path(ORBELLE_GAME_BINARY).parent_path().parent_path();

size_t countLines(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Listens on a loopback port for as long as it lives, as another program would.
class TakenPort {
 public:
  TakenPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port_ = ntohs(addr.sin_port);
  }
  ~TakenPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class RunOnlineScript : public ::testing::Test {
 protected:
  // The script with ports of the test's own, a private home and server data folder, and the
  // game headless for two seconds.
  testsupport::RunResult run(int syncPort, int contentPort) {
    return testsupport::runToEnd(
        {"/usr/bin/env", "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
         "ORBELLE_SERVER_DATA=" + (home / "server").string(),
         "ORBELLE_SYNC_PORT=" + std::to_string(syncPort),
         "ORBELLE_CONTENT_PORT=" + std::to_string(contentPort), "bash", kScript.string(),
         kBuild.string(), "--headless", "--frames", "120"},
        folder.path() / "run.out");
  }
  fs::path cache(const std::string& name) const { return home / "data/orbelle/Resources" / name; }

  server_test::TempDir folder;
  fs::path home = folder.path() / "home";
};

TEST_F(RunOnlineScript, StartsTheServerForTheGameAndStopsItAfterwards) {
  const int sync = services_test::LoopbackServer::closedPort();
  const int content = services_test::LoopbackServer::closedPort();
  const testsupport::RunResult r = run(sync, content);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(countLines(r.output, "run-online: orbelle-server on 127.0.0.1:" + std::to_string(sync)),
            1u)
      << r.output;
  EXPECT_EQ(countLines(r.output, "plays offline"), 0u) << r.output;
  // The first start on this home downloaded the server's level list.
  EXPECT_EQ(
      server_test::readFile(cache("levels.txt")),
      server_test::readFile(kBuild / "tools/server/content/GameConfig/Vantacrest/levels.txt") +
          "\n");
  EXPECT_TRUE(fs::exists(home / "server/sync.sqlite3")) << "the server kept its store there";
  // Stopped with the game: nothing answers on its ports any more.
  EXPECT_FALSE(testsupport::waitForPort(sync, 200ms));
  EXPECT_FALSE(testsupport::waitForPort(content, 200ms));
}

TEST_F(RunOnlineScript, APortTakenIsOneLineAndTheGamePlaysOffline) {
  const TakenPort taken;
  ASSERT_GT(taken.port(), 0);
  const int sync = services_test::LoopbackServer::closedPort();
  const testsupport::RunResult r = run(sync, taken.port());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(countLines(r.output, "run-online: "), 1u) << r.output;
  EXPECT_EQ(countLines(r.output, "run-online: port " + std::to_string(taken.port()) +
                                     " on 127.0.0.1 is taken; the game plays offline"),
            1u)
      << r.output;
  EXPECT_FALSE(fs::exists(cache("levels.txt"))) << "offline: nothing downloaded";
  EXPECT_FALSE(testsupport::waitForPort(sync, 200ms)) << "no server was started";
}

}  // namespace
