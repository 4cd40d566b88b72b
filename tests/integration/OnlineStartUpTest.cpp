// The whole online path on this machine: the controller's real start-up with the real Android
// bridge, talking to the reference sync service over loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "display/Events.h"
#include "display/IntervalTimer.h"
#include "display/ScreenAdaptation.h"
#include "effects/BaseEase.h"
#include "platform/AndroidInterface.h"
#include "platform/UHttp.h"
#include "scene/core/Camera.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"
#include "server/ServerTestSupport.h"
#include "shell/ControllerScene.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "support/StandInPage.h"

using scene::Node;

namespace {

// One launch of the game against the running service; the store outlives it.
class GameLaunch {
 public:
  GameLaunch(scene::PreferenceStore& prefs, int syncPort, const std::string& dataDir) {
    data_test::ResetStatics();
    GameControl::GAME_STATE = 0;
    GameData::SetPreferenceStore(&prefs);
    GameData::SetRandom(&hw.world().random());
    GameData::ServerHost = "http://127.0.0.1/";
    GameData::SyncServicePort = std::to_string(syncPort);
    UHttp::SetDataFolder(dataDir);
    scene::setHostActivity(&host);
    buildControllerScene<AndroidInterface, testsupport::StandInPage>(hw.world());
  }
  ~GameLaunch() {
    scene::setHostActivity(nullptr);
    GameData::GameInterface.reset();
  }

  // Frames until `done`, the way the desktop loop runs them, for at most five seconds.
  template <class Pred>
  bool runUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      // A step advances game time by 1/60 s but waits only about 2 ms, so 60 steps pass one game
      // second in little over 0.12 s. The deadline counts real time, which the service's replies
      // need.
      hw.step(1, 1.0 / 60.0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  scene::HeadlessWorld hw;
  scene::RecordingHost host;
};

size_t linesWith(const std::vector<std::string>& lines, std::string_view text) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(text) != std::string::npos;
  }));
}

TEST(OnlineStartUp, AFreshDeviceAsksForItsProgressAndTheNextLaunchForTheConfiguration) {
  server_test::ServerLogCapture serverLog;
  server_test::RunningServer server;
  ASSERT_TRUE(server.ok());
  server_test::TempDir data;
  scene::MemoryPreferences prefs;
  std::vector<testsupport::StandInPage::Arrival> menus;
  testsupport::StandInPage::Record record(menus);
  {
    GameLaunch first(prefs, server.syncPort(), data.path().string());
    ASSERT_TRUE(first.runUntil([&] { return GameData::activate_bool == 1; }))
        << "the service never answered the progress request";
    EXPECT_EQ(menus.size(), 1u);
    EXPECT_EQ(prefs.getInt("activate", 0), 1);
    EXPECT_EQ(GameData::NetAvailable, 1);
  }
  EXPECT_EQ(linesWith(serverLog.lines(), "progress request"), 1u);
  EXPECT_EQ(linesWith(serverLog.lines(), "configuration"), 0u);

  std::vector<std::string> outcomes;
  {
    GameLaunch second(prefs, server.syncPort(), data.path().string());
    second.hw.step(1);  // the controller starts and publishes the bridge
    ASSERT_TRUE(GameData::GameInterface);
    GameData::GameInterface->addEventListener("Event_UpdateComplete",
                                              [&](const scene::EventArgs& e) {
                                                if (const UpdateEvent* u = e.get<UpdateEvent>())
                                                  outcomes.push_back(u->state);
                                              });
    ASSERT_TRUE(second.runUntil([&] { return !outcomes.empty(); })) << "no configuration outcome";
  }
  EXPECT_EQ(outcomes, (std::vector<std::string>{"success"}));
  EXPECT_EQ(linesWith(serverLog.lines(), "progress request"), 1u);
  EXPECT_EQ(linesWith(serverLog.lines(), "configuration"), 1u);
  data_test::ResetStatics();
}

}  // namespace
