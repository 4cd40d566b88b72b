// The whole game offline on the fake clock, as the tests and the benchmarks start it: its store
// and folder, its services while it lives, and nothing of it left in the game's statics after.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/HeadlessGame.h"
#include "data/GameData.h"
#include "platform/UHttp.h"
#include "scene/host/Host.h"
#include "scene/storage/Prefs.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "support/ServiceTestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(HeadlessGame, PlaysOfflineOnItsOwnServicesAndLeavesNothingBehind) {
  services_test::TempDir dir;
  const fs::path folder = fs::path(dir.path()) / "game";
  {
    HeadlessGame game({folder});
    EXPECT_TRUE(fs::is_directory(folder / "Resources"));
    EXPECT_EQ(UHttp::DataFolder(), folder.string());
    EXPECT_EQ(&GameData::Prefs(), &game.prefs);
    EXPECT_EQ(scene::hostActivity(), &game.host);
    EXPECT_EQ(GameData::SyncServicePort, "9");
    EXPECT_EQ(GameData::TxtServiceHost, "http://127.0.0.1:9/");
    game.start();
    game.hw.run(1.0);
    ASSERT_NE(game.control(), nullptr);
    EXPECT_NE(game.control()->shownPage<MenuPage>(), nullptr);
    GameData::SaveIntPrefs("GemNum", 7);
    EXPECT_EQ(game.prefs.getInt("GemNum"), 7);
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(scene::hostActivity(), nullptr);
  EXPECT_EQ(GameData::SyncServicePort, "7538");
  EXPECT_EQ(GameData::Prefs().getInt("GemNum"), 0);
}

TEST(HeadlessGame, AKeptFolderIsOneDeviceMetAgainAtTheNextLaunch) {
  services_test::TempDir dir;
  const fs::path device = fs::path(dir.path()) / "device";
  {
    HeadlessGame first({device, true});
    EXPECT_NE(&GameData::Prefs(), &first.prefs);
    EXPECT_TRUE(fs::exists(device / scene::SqlitePreferences::kFileName));
    GameData::SaveIntPrefs("GemNum", 12);
  }
  EXPECT_TRUE(fs::exists(device));
  HeadlessGame second({device, true});
  EXPECT_EQ(GameData::Prefs().getInt("GemNum"), 12);
}

}  // namespace
