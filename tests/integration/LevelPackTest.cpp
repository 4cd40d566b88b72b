// A pack of three edited levels made with --make-pack, served by orbelle-server from that
// folder, and played by the game: the map shows them after the built-in twenty, and the first
// is downloaded when played and completed by autoplay in the built game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/PackMaker.h"
#include "board/GameConfig.h"
#include "board/LevelFile.h"
#include "data/GameData.h"
#include "display/GameButton.h"
#include "editor/LevelDesign.h"
#include "integration/OnlineServer.h"
#include "levels/LevelConfig.h"
#include "levels/LevelPage.h"
#include "levels/LevelSelectThume.h"
#include "scene/formats/Json.h"
#include "scene/storage/Files.h"
#include "scene/web/Web.h"
#include "server/ServerTestSupport.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "support/ChildProcess.h"
#include "support/OfflineGame.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using integration_test::countLines;
using integration_test::runUntil;
using integration_test::ServerProcess;

TEST(LevelPackTest, APackOfThreeEditedLevelsIsServedAndPlayed) {
  server_test::TempDir folder;
  const fs::path pack = folder.path() / "pack";
  fs::create_directories(pack);
  // Three built-in levels, each with a pair of two-hit bricks painted in, mirrored.
  const char* names[3] = {"Meadow1", "Meadow2", "Meadow3"};
  for (int n = 0; n < 3; ++n) {
    std::string why;
    const auto squares = LevelFile::open(
        (fs::path(ORBELLE_SOURCE_DIR) / "resources" / ("Level" + std::to_string(n + 1) + ".txt"))
            .string(),
        &why);
    ASSERT_TRUE(squares.has_value()) << why;
    LevelDesign d;
    d.reset(*squares);
    d.mirrorLeftRight = true;
    d.paint(4, n, {LevelDesign::Kind::Brick2});
    ASSERT_TRUE(
        LevelFile::save((pack / (std::string(names[n]) + ".txt")).string(), d.squares(), &why))
        << why;
  }

  const testsupport::RunResult made = testsupport::runToEnd(
      {ORBELLE_GAME_BINARY, "--make-pack", pack.string()}, folder.path() / "make-pack.out");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const fs::path served = pack / "GameConfig/Vantacrest";
  const scene::JsonParseResult list =
      scene::parseJson(server_test::readFile(served / "levels.txt"));
  ASSERT_TRUE(list.ok()) << list.error;
  EXPECT_EQ(list.value.member("Version").toInt(), 4) << "newer than the shipped pack";
  const scene::JsonValue levels = list.value.member("Levels");
  ASSERT_EQ(levels.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(levels.at(k).member("F").toString(), names[k]);
    EXPECT_EQ(levels.at(k).member("W").toInt(), 1);
    EXPECT_EQ(server_test::readFile(served / (std::string(names[k]) + ".txt")),
              server_test::readFile(pack / (std::string(names[k]) + ".txt")));
  }

  const fs::path config = folder.path() / "config.json";
  ASSERT_TRUE(scene::writeText(config.string(), "{}"));
  ServerProcess server(folder.path(), pack, config);
  ASSERT_TRUE(server.up()) << server.log();
  const fs::path device = folder.path() / "device";
  auto launch = [&] {
    auto game = std::make_unique<testsupport::OfflineGame>("pack", device);
    GameData::SetServerHost("http://127.0.0.1/");
    GameData::SyncServicePort = std::to_string(server.syncPort());
    GameData::SetContentHost(server.contentBase());
    GameData::NetAvailable = 1;
    game->start();
    return game;
  };
  auto settled = [](testsupport::OfflineGame& game) {
    return platform::webClient(game.hw.world()).pendingCount() == 0;
  };
  // First start: the pack's list is downloaded.
  {
    auto game = launch();
    ASSERT_TRUE(runUntil(*game, [&] {
      GameControl* c = game->control();
      return c && !c->UpdateView_obj && GameData::local_config_version > 0 && settled(*game);
    })) << server.log();
  }
  // Next start: the service announces the pack's version, and the map holds the built-in
  // twenty and the pack's three.
  {
    auto game = launch();
    ASSERT_TRUE(runUntil(*game, [&] { return game->shown<MenuPage>() && settled(*game); }));
    EXPECT_EQ(GameData::web_config_version, 4);
    game->tapNode(game->shown<MenuPage>()->PlayButton->node());
    ASSERT_TRUE(runUntil(*game, [&] {
      LevelPage* map = game->shown<LevelPage>();
      return map && map->flipReady;
    }));
    EXPECT_EQ(LevelConfig::total_level, 23);
    LevelPage* map = game->shown<LevelPage>();
    map->NextPage();
    ASSERT_TRUE(runUntil(*game, [&] { return map->flipReady; }));
    std::vector<int> thumbs;
    for (const auto& ref : map->SelectObj_ary)
      if (SelectPointBase* o = ref.get(); o && dynamic_cast<LevelSelectThume*>(o))
        thumbs.push_back(o->levelId);
    EXPECT_EQ(thumbs, (std::vector<int>{17, 18, 19, 20, 21, 22, 23}));
    ASSERT_EQ(GameConfig::levelList.size(), 23u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(GameConfig::levelList[20 + k].levelFile, names[k]);
  }
  // The start after: the list of that newer version is fetched.
  {
    auto game = launch();
    ASSERT_TRUE(runUntil(*game, [&] {
      GameControl* c = game->control();
      return c && !c->UpdateView_obj && GameData::local_config_version == 4 && settled(*game);
    })) << server.log();
  }
  // The built game downloads the first of them and completes it.
  const testsupport::RunResult run = testsupport::runToEnd(
      {ORBELLE_GAME_BINARY, "--headless", "--autoplay", "21-21", "--seed", "3", "--data-dir",
       device.string(), "--server-host", "http://127.0.0.1/", "--sync-port",
       std::to_string(server.syncPort()), "--content-host", server.contentBase()},
      folder.path() / "autoplay.out");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("level 21: completed"), std::string::npos) << run.output;
  EXPECT_EQ(server.served("/GameConfig/Vantacrest/Meadow1.txt"), 1u) << server.log();
  // The cache keeps text files with a newline of its own at the end.
  EXPECT_EQ(server_test::readFile(device / "Resources" / "Meadow1.txt"),
            server_test::readFile(pack / "Meadow1.txt") + "\n");
  EXPECT_EQ(countLines(server.log(), "GET /GameConfig/Vantacrest/levels.txt 200"), 2u);
}

TEST(LevelPackTest, AFolderWithABadLevelMakesNoPack) {
  server_test::TempDir folder;
  const fs::path pack = folder.path() / "pack";
  fs::create_directories(pack);
  std::vector<CellData> squares(64, CellData(1, -1));
  squares[9] = CellData(-1, 4);  // a preset gem on a hole
  ASSERT_TRUE(LevelFile::save((pack / "Hill1.txt").string(), squares, nullptr));
  squares[9] = CellData(1, 4);
  ASSERT_TRUE(LevelFile::save((pack / "Hill2.txt").string(), squares, nullptr));
  ASSERT_TRUE(scene::writeText((pack / "bad name.txt").string(), LevelFile::text(squares)));
  const testsupport::RunResult made = testsupport::runToEnd(
      {ORBELLE_GAME_BINARY, "--make-pack", pack.string()}, folder.path() / "make-pack.out");
  EXPECT_EQ(made.exitCode, 1) << made.output;
  EXPECT_NE(made.output.find("Hill1.txt: square 1,1 has a preset gem on a hole"), std::string::npos)
      << made.output;
  EXPECT_NE(made.output.find("bad name.txt"), std::string::npos) << made.output;
  EXPECT_FALSE(fs::exists(pack / "GameConfig")) << "nothing written";
}

}  // namespace

namespace {

TEST(LevelPackTest, APackIsNewerThanTheShippedOne) {
  const scene::JsonParseResult list = scene::parseJson(server_test::readFile(
      fs::path(ORBELLE_SOURCE_DIR) / "tools/server/content/GameConfig/Vantacrest/levels.txt"));
  ASSERT_TRUE(list.ok()) << list.error;
  EXPECT_EQ(list.value.member("Version").toInt(), PackMaker::kShippedVersion);
}

}  // namespace
