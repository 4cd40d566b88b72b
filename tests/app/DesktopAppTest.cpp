// The desktop host's wiring of the game's services: data folder, preference store, loader cache,
// settings from the command line, the host activity and its teardown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DesktopApp.h"
#include "board/GameConfig.h"
#include "data/GameData.h"
#include "levels/LevelConfig.h"
#include "platform/UHttp.h"
#include "scene/core/World.h"
#include "scene/host/Host.h"
#include "scene/storage/Files.h"
#include "scene/storage/Prefs.h"
#include "support/ServiceTestSupport.h"

namespace {

// Each test starts from reset game data, opens AppStorage on a folder below its own temporary
// directory, and the last one also builds DesktopSessions on that storage and a world. Much of
// what they check is process-wide: the data folder, the installed preferences, GameData's hosts
// and the host activity. A session borrows the world and the storage, so both must outlive it;
// inner scopes end it early where the state after its end matters.
class DesktopAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameData::ResetForTests();
    // AppStorage::open changes this process-wide folder, so TearDown needs the old value to put
    // back.
    previousFolder = UHttp::DataFolder();
  }
  void TearDown() override {
    UHttp::SetDataFolder(previousFolder);
    GameData::ResetForTests();
    scene::setHostActivity(nullptr);
  }
  services_test::TempDir dir;
  std::string previousFolder;
};

TEST_F(DesktopAppTest, StorageMakesTheFolderAndHoldsTheGamesPreferences) {
  AppOptions options;
  options.dataDir = dir.path() + "/deeper/orbelle";
  {
    std::unique_ptr<AppStorage> storage = AppStorage::open(options);
    ASSERT_NE(storage, nullptr);
    EXPECT_TRUE(scene::folderExists(options.dataDir));
    EXPECT_EQ(&GameData::Prefs(), &storage->prefs());
    EXPECT_TRUE(storage->prefs().persistent());
    EXPECT_EQ(UHttp::DataFolder(), options.dataDir);
    GameData::SaveIntPrefs("GemNum", 12);
    GameData::SaveStringPrefs("levelScoreString", "1|2|3|0|0|0");
  }
  // The store is closed and no longer the game's.
  EXPECT_EQ(GameData::Prefs().getInt("GemNum"), 0);
  // A second store object on the same file shows that the values reached the disk and were not
  // merely held in memory.
  scene::SqlitePreferences reopened(options.dataDir + "/" + scene::SqlitePreferences::kFileName);
  EXPECT_EQ(reopened.getInt("GemNum"), 12);
  EXPECT_EQ(reopened.getString("levelScoreString"), "1|2|3|0|0|0");
}

TEST_F(DesktopAppTest, StorageRefusesAFolderItCannotMake) {
  // No directory can be made below a plain file, so creation fails whatever rights the test runs
  // with.
  ASSERT_TRUE(scene::writeText(dir.file("plain-file"), "x"));
  AppOptions options;
  options.dataDir = dir.file("plain-file") + "/sub";
  EXPECT_EQ(AppStorage::open(options), nullptr);
}

TEST_F(DesktopAppTest, SessionHandsTheSettingsToTheGameAndInstallsTheHost) {
  AppOptions options;
  options.dataDir = dir.path();
  // One host lacks the final slash and the other has it; both must end with exactly one. The
  // content host fills the text and the image address alike.
  options.serverHost = "http://127.0.0.1:9000";
  options.contentHost = "http://127.0.0.1:9001/";
  std::unique_ptr<AppStorage> storage = AppStorage::open(options);
  ASSERT_NE(storage, nullptr);
  {
    scene::World world;
    {
      DesktopSession session(world, *storage, options);
      EXPECT_EQ(scene::hostActivity(), &session.activity());
      EXPECT_EQ(GameData::ServerHost, "http://127.0.0.1:9000/");
      EXPECT_EQ(GameData::TxtServiceHost, "http://127.0.0.1:9001/");
      EXPECT_EQ(GameData::ImageServiceHost, "http://127.0.0.1:9001/");
      EXPECT_FALSE(GameData::IsDebug);
      // The length 16 keeps the terminating NUL after the 15 letters as part of the event name;
      // built from the literal alone, the string would stop at 15.
      session.activity().onEvent(std::string("SubmitScoreAuto\0", 16), "4200");
      EXPECT_TRUE(scene::fileExists(dir.file(LocalLeaderboard::kFileName)));
    }
    EXPECT_EQ(scene::hostActivity(), nullptr);
    world.runFrame(1);  // the channel has left the world's frame
  }
  // Without host options the game keeps its own defaults.
  GameData::ResetForTests();
  AppOptions plain;
  plain.dataDir = dir.path();
  plain.debug = true;
  scene::World world;
  {
    DesktopSession logOnly(world, *storage, plain);
    EXPECT_FALSE(GameData::IsDebug) << "--debug alone never wipes saved progress";
  }
  plain.developer = true;
  DesktopSession session(world, *storage, plain);
  EXPECT_EQ(GameData::ServerHost, "http://127.0.0.1/");
  EXPECT_TRUE(GameData::IsDebug);
  // The one entry is the 4200 submitted through the first session, which is gone by now.
  EXPECT_EQ(session.leaderboard().entries().size(), 1u) << "read back from the data folder";
  // Both switches outlive this test's objects, so they are turned off by hand.
  GameData::SetDebug(false);
  scene::Log::setDebug(false);
}

}  // namespace
