// One game at a time on a data folder: a second start finds the folder held, says so in one
// line and ends without writing anything there; the lock goes with the game that held it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopApp.h"
#include "data/GameData.h"
#include "platform/UHttp.h"
#include "scene/storage/Files.h"
#include "scene/storage/FolderLock.h"
#include "scene/storage/Prefs.h"
#include "support/ChildProcess.h"
#include "support/ServiceTestSupport.h"

namespace fs = std::filesystem;
using scene::FolderLock;

namespace {

// Every file under a folder with its bytes and modification time: what "nothing written" means.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::string entry = std::to_string(fs::last_write_time(p, ec).time_since_epoch().count());
    if (it->is_regular_file()) {
      const auto bytes = scene::readAllBytes(p.string(), 64u << 20);
      entry += ":" + (bytes ? std::string(bytes->begin(), bytes->end()) : std::string("?"));
    }
    out[fs::relative(p, folder).string()] = entry;
  }
  return out;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FolderLock, HeldUntilItsHolderLetsGo) {
  services_test::TempDir dir;
  FolderLock::Result first = FolderLock::take(dir.path());
  ASSERT_EQ(first.outcome, FolderLock::Outcome::Taken) << first.why;
  ASSERT_TRUE(first.lock);
  // A second take, even from this process, is another holder.
  const FolderLock::Result second = FolderLock::take(dir.path());
  EXPECT_EQ(second.outcome, FolderLock::Outcome::InUse);
  EXPECT_FALSE(second.lock);
  EXPECT_EQ(second.holder, std::to_string(::getpid()));
  first.lock.reset();
  const FolderLock::Result third = FolderLock::take(dir.path());
  EXPECT_EQ(third.outcome, FolderLock::Outcome::Taken) << third.why;
  // No folder to put the lock file in: no lock, and the reason why.
  const FolderLock::Result none = FolderLock::take(dir.file("missing"));
  EXPECT_EQ(none.outcome, FolderLock::Outcome::Unavailable);
  EXPECT_NE(none.why.find("missing"), std::string::npos) << none.why;
}

class FolderInUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameData::ResetForTests();
    previousFolder = UHttp::DataFolder();
  }
  void TearDown() override {
    UHttp::SetDataFolder(previousFolder);
    GameData::ResetForTests();
  }
  services_test::TempDir dir;
  std::string previousFolder;
};

TEST_F(FolderInUseTest, ASecondStorageOnTheFolderIsRefusedAndTouchesNothing) {
  AppOptions options;
  options.dataDir = dir.path();
  std::unique_ptr<AppStorage> first = AppStorage::open(options);
  ASSERT_NE(first, nullptr);
  GameData::SaveStringPrefs("levelScoreString", "150|500|0|0|0|0");
  const auto before = snapshot(dir.path());

  std::string inUse;
  EXPECT_EQ(AppStorage::open(options, &inUse), nullptr);
  EXPECT_EQ(inUse, AppStorage::folderInUseText(dir.path(), std::to_string(::getpid())));
  EXPECT_NE(inUse.find(dir.path()), std::string::npos) << inUse;
  EXPECT_EQ(inUse.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(&GameData::Prefs(), &first->prefs()) << "the first game keeps its store";
  EXPECT_EQ(snapshot(dir.path()), before);

  first.reset();
  std::unique_ptr<AppStorage> next = AppStorage::open(options);
  ASSERT_NE(next, nullptr) << "the folder is free once its game has gone";
  EXPECT_EQ(next->prefs().getString("levelScoreString"), "150|500|0|0|0|0");
}

// Two games, as two processes: the second start says so in one line, exits 1, plays nothing
// and leaves every file of the folder as it was; after the first has quit, a game starts.
TEST_F(FolderInUseTest, TheSecondGameOnAFolderEndsWithOneLineAndWritesNothing) {
  const std::string data = dir.file("data");
  const std::vector<std::string> offline = {"--server-host",  "http://127.0.0.1/",
                                            "--sync-port",    "9",
                                            "--content-host", "http://127.0.0.1:9/"};
  auto game = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {ORBELLE_GAME_BINARY, "--headless", "--data-dir", data};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), offline.begin(), offline.end());
    return argv;
  };
  testsupport::ChildProcess first(game({}), dir.file("first.out"));
  ASSERT_TRUE(first.started());
  // Up once it has named itself in the lock and written its start-up settings.
  const std::string lockFile = data + "/" + FolderLock::kFileName;
  ASSERT_TRUE(testsupport::within(std::chrono::seconds(20), [&] {
    return scene::readText(lockFile).value_or("").find_first_of("0123456789") == 0 &&
           scene::fileExists(data + "/" + scene::SqlitePreferences::kFileName) &&
           first.output().find("data folder: ") != std::string::npos;
  })) << first.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto before = snapshot(data);

  const testsupport::RunResult second =
      testsupport::runToEnd(game({"--autoplay", "1-2", "--seed", "5"}), dir.file("second.out"));
  EXPECT_EQ(second.exitCode, 1) << second.output;
  EXPECT_EQ(count(second.output, "orbelle: "), 1u) << second.output;
  EXPECT_NE(second.output.find("orbelle: Another Orbelle game (process "), std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find(data), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("level 1:"), std::string::npos) << "it played: " << second.output;
  EXPECT_EQ(snapshot(data), before) << "the second game wrote into the folder";
  EXPECT_TRUE(first.running()) << first.output();

  first.stop();
  const testsupport::RunResult after =
      testsupport::runToEnd(game({"--frames", "5"}), dir.file("after.out"));
  EXPECT_EQ(after.exitCode, 0) << after.output;
}

}  // namespace
