#pragma once

// The game's own scene as the desktop host starts it, offline: real templates, real controller
// start-up, a fresh data folder, and a player who taps at design points.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/HeadlessGame.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/core/Node.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"
#include "shell/GameControl.h"
#include "support/GameGlobals.h"

namespace testsupport {

class OfflineGame : public HeadlessGame {
 public:
  explicit OfflineGame(const std::string& tag) : OfflineGame(tag, std::filesystem::path()) {}
  // With a folder: one device met again at each launch (see HeadlessGame::Setup::keep).
  OfflineGame(const std::string& tag, const std::filesystem::path& device)
      : HeadlessGame({device.empty() ? testFolder(tag) : device, !device.empty()}) {}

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

 private:
  // A folder of this test's own under the temporary one.
  static std::filesystem::path testFolder(const std::string& tag) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name holds a '/', which would leave a parent folder behind.
    std::string name = test ? test->name() : "run";
    std::replace(name.begin(), name.end(), '/', '_');
    return std::filesystem::temp_directory_path() /
           ("orbelle-" + tag + "-" + std::to_string(::getpid()) + "-" + name);
  }
};

}  // namespace testsupport
