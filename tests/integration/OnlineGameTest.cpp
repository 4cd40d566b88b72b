// The game on one device against orbelle-server run as its own process on loopback ports of its
// own: the first start downloads the level pack, the next start's map holds forty levels, level
// 21 is downloaded when first played and read from the cache after that, and autoplay completes
// it in the built game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/GameConfig.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/GameButton.h"
#include "integration/OnlineServer.h"
#include "levels/LevelConfig.h"
#include "levels/LevelPage.h"
#include "levels/LevelSelectThume.h"
#include "scene/storage/Files.h"
#include "scene/web/Web.h"
#include "server/ServerTestSupport.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/OfflineGame.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using integration_test::countLines;
using integration_test::kContent;
using integration_test::kServerBinary;
using integration_test::ServerProcess;

const fs::path kConfig = fs::path(ORBELLE_SOURCE_DIR) / "scripts/online-config.json";
const std::string kLevelList = "/GameConfig/Vantacrest/levels.txt";
const std::string kLevel21 = "/GameConfig/Vantacrest/Level21.txt";

class OnlineGame : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    ASSERT_TRUE(fs::exists(kServerBinary)) << kServerBinary;
    server = std::make_unique<ServerProcess>(folder.path(), kContent, kConfig);
    ASSERT_TRUE(server->up()) << "orbelle-server did not start:\n" << server->log();
  }

  // One start of the game on the device, talking to the server.
  std::unique_ptr<testsupport::OfflineGame> launch() {
    auto game = std::make_unique<testsupport::OfflineGame>("online", device);
    GameData::SetServerHost("http://127.0.0.1/");
    GameData::SyncServicePort = std::to_string(server->syncPort());
    GameData::SetContentHost(server->contentBase());
    // The player's network is up.
    GameData::NetAvailable = 1;
    game->start();
    return game;
  }

  template <class Pred>
  bool runUntil(testsupport::OfflineGame& game, Pred done, std::chrono::seconds limit = 15s) {
    return integration_test::runUntil(game, done, limit);
  }
  void runFor(testsupport::OfflineGame& game, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      game.hw.step(1, kFrame);
      std::this_thread::sleep_for(1ms);
    }
  }
  bool settled(testsupport::OfflineGame& game) {
    return platform::webClient(game.hw.world()).pendingCount() == 0;
  }

  fs::path cached(const std::string& name) const { return device / "Resources" / name; }

  server_test::TempDir folder;
  fs::path device = folder.path() / "device";
  std::unique_ptr<ServerProcess> server;
};

TEST_F(OnlineGame, FirstStartDownloadsThePackAndTheNextPlaysFortyLevels) {
  const std::string list = server_test::readFile(kContent / "GameConfig/Vantacrest/levels.txt");
  ASSERT_FALSE(list.empty());

  // First start on a fresh device: the progress request activates it, and the update view
  // downloads the level list under its spinner.
  {
    auto game = launch();
    bool spinner = false;
    ASSERT_TRUE(runUntil(*game, [&] {
      GameControl* c = game->control();
      if (c && c->UpdateView_obj && game->hw.findDeep("Loading")) spinner = true;
      return c && GameData::activate_bool == 1 && !c->UpdateView_obj &&
             GameData::local_config_version > 0 && settled(*game);
    })) << server->log();
    EXPECT_TRUE(spinner) << "the update view spun while it downloaded";
    for (const auto& [name, arg] : game->host.events) {
      EXPECT_NE(name, "ShowWindows") << arg;
      EXPECT_NE(name, "TostMessage") << arg;
    }
    EXPECT_EQ(server_test::readFile(cached("levels.txt")), list + "\n");
  }
  EXPECT_EQ(server->served(kLevelList), 1u);
  EXPECT_EQ(countLines(server->log(), "progress request"), 1u);

  // Next start: the configuration request, and the map reads the cached list.
  {
    auto game = launch();
    ASSERT_TRUE(runUntil(*game, [&] { return game->shown<MenuPage>() && settled(*game); }));
    EXPECT_EQ(countLines(server->log(), "configuration"), 1u);
    EXPECT_EQ(GameData::web_config_version, 3) << "the pack's version, announced";
    MenuPage* menu = game->shown<MenuPage>();
    ASSERT_NE(menu, nullptr);
    game->tapNode(menu->PlayButton->node());
    ASSERT_TRUE(runUntil(*game, [&] {
      LevelPage* map = game->shown<LevelPage>();
      return map && map->flipReady;
    }));
    EXPECT_EQ(LevelConfig::total_level, 40);
    EXPECT_EQ(LevelConfig::mapLength, 48) << "three pages of sixteen";
    ASSERT_EQ(GameConfig::levelList.size(), 40u);
    for (size_t k = 20; k < 40; ++k) {
      EXPECT_EQ(GameConfig::levelList[k].levelFile, "Level" + std::to_string(k + 1));
      EXPECT_TRUE(GameConfig::levelList[k].Check);
      EXPECT_FALSE(GameConfig::levelList[k].isResources);
    }
    // The last page of the map: levels 33 to 40, and no page after it.
    LevelPage* map = game->shown<LevelPage>();
    for (int flip = 0; flip < 2; ++flip) {
      map->NextPage();
      ASSERT_TRUE(runUntil(*game, [&] { return map->flipReady; }));
    }
    std::vector<int> thumbs;
    for (const auto& ref : map->SelectObj_ary)
      if (SelectPointBase* o = ref.get(); o && dynamic_cast<LevelSelectThume*>(o))
        thumbs.push_back(o->levelId);
    EXPECT_EQ(thumbs, (std::vector<int>{33, 34, 35, 36, 37, 38, 39, 40}));
    EXPECT_FALSE(map->flipNext->node().activeSelf());

    // Level 21 on its first play: downloaded, cached, and on the board.
    ASSERT_FALSE(fs::exists(cached("Level21.txt")));
    game->control()->LevelSelectHandle(21);
    ASSERT_TRUE(runUntil(*game, [&] {
      MainPage* board = game->shown<MainPage>();
      return board && board->GameField && settled(*game);
    }));
    EXPECT_EQ(game->shown<MainPage>()->level(), 21);
    EXPECT_EQ(server_test::readFile(cached("Level21.txt")),
              server_test::readFile(kContent / "GameConfig/Vantacrest/Level21.txt") + "\n");
  }
  EXPECT_EQ(server->served(kLevel21), 1u);

  // The built game on the same device: autoplay completes level 21 read from the cache.
  const testsupport::RunResult run = testsupport::runToEnd(
      {ORBELLE_GAME_BINARY, "--headless", "--autoplay", "21-21", "--seed", "4", "--data-dir",
       device.string(), "--server-host", "http://127.0.0.1/", "--sync-port",
       std::to_string(server->syncPort()), "--content-host", server->contentBase()},
      folder.path() / "autoplay.out");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("level 21: completed"), std::string::npos) << run.output;
  EXPECT_EQ(server->served(kLevel21), 1u) << "read from the cache, not asked again";
  EXPECT_EQ(countLines(server->log(), "upload app 27"), 1u)
      << "the progress was sent when the game quit";
  EXPECT_EQ(server->served("/images/icon/orbelle_stars.png"), 1u)
      << "the activated device fetched the promotion icon the service names";
}

}  // namespace
