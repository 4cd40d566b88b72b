#pragma once

// The game's own scene as the desktop host starts it, offline: real templates, real controller
// start-up, a fresh data folder, and a player who taps at design points.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/Host.h"
#include "scene/Node.h"
#include "scene/Prefs.h"
#include "scene/TestDriver.h"
#include "shell/GameControl.h"
#include "support/GameGlobals.h"

namespace testsupport {

class OfflineGame {
 public:
  explicit OfflineGame(const std::string& tag) : OfflineGame(tag, std::filesystem::path()) {}
  // With a folder: one device met again at each launch. Its saved data is a SQLite store in the
  // folder, as the desktop host keeps it, beside the cache; the folder stays when the game ends.
  OfflineGame(const std::string& tag, const std::filesystem::path& device) {
    if (!device.empty()) {
      keep_ = true;
      std::filesystem::create_directories(device);
      kept_ = std::make_unique<scene::SqlitePreferences>(
          (device / scene::SqlitePreferences::kFileName).string());
    }
    GameData::SetPreferenceStore(keep_ ? static_cast<scene::PreferenceStore*>(kept_.get())
                                       : &prefs);
    GameData::SetRandom(&hw.world().random());
    // Nothing listens on the discard port: the start-up requests fail at once, as offline.
    GameData::SyncServicePort = "9";
    GameData::SetContentHost("http://127.0.0.1:9/");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name holds a '/', which would leave a parent folder behind.
    std::string name = test ? test->name() : "run";
    std::replace(name.begin(), name.end(), '/', '_');
    data = keep_ ? device
                 : std::filesystem::temp_directory_path() /
                       ("orbelle-" + tag + "-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(data / "Resources");
    UHttp::SetDataFolder(data.string());
    scene::setHostActivity(&host);
    prefabs::registerGameScene(hw.world());
  }
  ~OfflineGame() {
    scene::setHostActivity(nullptr);
    GameData::GameInterface.reset();
    if (keep_) return;
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  OfflineGame(const OfflineGame&) = delete;
  OfflineGame& operator=(const OfflineGame&) = delete;

  // Instantiates the game's root; register anything else (overlays) before.
  void start() { hw.world().instantiate(prefabs::kGameSceneTemplate); }

  GameControl* control() const { return GameControl::find(hw.world()); }
  // The page on screen once its slide has ended and it has been set up.
  template <class Page>
  Page* shown() const {
    GameControl* c = control();
    Page* page = c ? c->shownPage<Page>() : nullptr;
    return page && c->CurGameView->position().x == 0 ? page : nullptr;
  }
  void tapNode(const scene::Node& n) {
    const scene::Vec3 p = CoordinateSystem::WorldToFlash(n.position());
    hw.tap({p.x, p.y});
  }

  // Before the world: the store and the host outlive its teardown, and the statics are reset
  // after it.
  GlobalsReset globals;
  scene::MemoryPreferences prefs;  // the store unless a device folder was given

 private:
  bool keep_ = false;
  std::unique_ptr<scene::SqlitePreferences> kept_;

 public:
  scene::RecordingHost host;
  scene::HeadlessWorld hw;
  std::filesystem::path data;
};

}  // namespace testsupport
