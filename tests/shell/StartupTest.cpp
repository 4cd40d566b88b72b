#include <gtest/gtest.h>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "display/IntervalTimer.h"
#include "display/ScreenAdaptation.h"
#include "effects/BaseEase.h"
#include "platform/AndroidInterface.h"
#include "platform/UHttp.h"
#include "scene/core/Camera.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"
#include "shell/ControllerScene.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "support/StandInPage.h"

#include <filesystem>

using scene::HeadlessWorld;
using scene::Node;

namespace {

// The Android bridge with the sync requests recorded instead of sent.
class RecordingAndroid : public AndroidInterface {
 public:
  static inline std::vector<std::string>* calls = nullptr;
  void note(const char* what) {
    if (calls) calls->push_back(what);
  }
  // The overrides record and do not call the base class, so calling them sends nothing.
  void UpdateOnlineConfig() override { note("UpdateOnlineConfig"); }
  void RequestGameData() override { note("RequestGameData"); }
  void SaveLeveStarAndScore(int, const std::string&, const std::string&) override {
    note("upload");
  }
};

// One launch of the game on a device whose preference store outlives the launch.
struct Launch {
  HeadlessWorld hw{{480, 800}};
  GameControl* control = nullptr;
  int updateViews = 0;

  explicit Launch(scene::PreferenceStore& prefs) {
    data_test::ResetStatics();
    GameControl::GAME_STATE = 0;
    GameData::SetPreferenceStore(&prefs);
    GameData::SetRandom(&hw.world().random());
    control = buildControllerScene<RecordingAndroid, testsupport::StandInPage>(hw.world());
    hw.world().registerTemplate("update", [this](scene::World& world, Node& parent) {
      ++updateViews;
      return world.createNode("update", &parent);
    });
    control->UpdateView_link = "update";
  }
  ~Launch() {
    GameData::GameInterface.reset();
    data_test::ResetStatics();
  }
};

class StartUp : public ::testing::Test {
 protected:
  StartUp() { RecordingAndroid::calls = &calls; }
  ~StartUp() override { RecordingAndroid::calls = nullptr; }
  scene::MemoryPreferences prefs;
  std::vector<std::string> calls;
  std::vector<testsupport::StandInPage::Arrival> inits;
  testsupport::StandInPage::Record record{inits};
};

TEST_F(StartUp, FreshInstallShowsTheMenuAsksForProgressAndOpensTheUpdateView) {
  Launch run(prefs);
  run.hw.step(1, 0.05);  // the controller starts: bridge and timer
  ASSERT_TRUE(GameData::GameInterface);
  EXPECT_EQ(GameData::GameInterface->Control.get(), run.control);
  EXPECT_TRUE(run.control->DelayTimer);
  EXPECT_TRUE(run.control->DelayTimer->node().name().starts_with("Timer_"));
  EXPECT_TRUE(inits.empty());
  run.hw.run(0.2, 0.05);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].index, GameControl::MENU_INDEX);
  ASSERT_TRUE(inits[0].table);
  EXPECT_EQ(inits[0].table->size(), 0u);
  EXPECT_FALSE(run.control->DelayTimer);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "RequestGameData"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "UpdateOnlineConfig"), 0);
  EXPECT_EQ(run.updateViews, 1);  // local level list version 0
  EXPECT_FALSE(GameData::Phone_UUID.empty());
}

TEST_F(StartUp, AnActivatedDeviceAsksForTheConfigurationInstead) {
  {
    // The braces end this launch before the next begins; its destructor resets the statics, which
    // would disturb a second launch already running.
    Launch first(prefs);
    first.hw.run(0.3, 0.05);
  }
  // The service answered the progress request, and the level list was downloaded.
  prefs.setInt("activate", 1);
  prefs.setInt("local_config_version", 1);
  calls.clear();
  inits.clear();
  Launch second(prefs);
  second.hw.run(0.3, 0.05);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "UpdateOnlineConfig"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "RequestGameData"), 0);
  EXPECT_EQ(second.updateViews, 0);
  // The controller listens for the configuration's outcome on the bridge.
  EXPECT_TRUE(GameData::GameInterface->hasEventListener("Event_UpdateComplete"));
}

TEST_F(StartUp, LevelListDownloadOutcomeIsStoredOnlyOnSuccess) {
  Launch run(prefs);
  run.hw.run(0.3, 0.05);
  GameData::web_config_version = 3;
  run.control->loadConfigCompleted(0);
  EXPECT_FALSE(prefs.hasKey("local_config_version"));
  run.control->loadConfigCompleted(1);
  // The default of -1 tells a missing key apart from a stored value.
  EXPECT_EQ(prefs.getInt("local_config_version", -1), 3);
  EXPECT_EQ(GameData::local_config_version, 3);
  EXPECT_FALSE(run.control->UpdateView_obj);
}

// The test looks at regain first, and it overrides focusLoss; with both false the world quits.
struct FlushCase {
  const char* name;
  bool gemChange;
  bool pending;
  bool focusLoss;  // false: quit
  bool regain;
  int uploads;
};

class Flush : public StartUp, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(Flush, UploadsOnlyWhenSomethingIsUnsent) {
  const FlushCase c = GetParam();
  Launch run(prefs);
  run.hw.run(0.3, 0.05);
  calls.clear();
  GameConfig::GemChange = c.gemChange;
  GameData::CanSubmitToServer[0] = c.pending;
  if (c.regain)
    run.hw.world().focus(true);
  else if (c.focusLoss)
    run.hw.world().focus(false);
  else
    run.hw.world().quit();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "upload"), c.uploads) << c.name;
}

// Case names contain spaces and commas, which GoogleTest does not accept in a test name, so the
// index is used, as in Case0, and the name appears in the failure message.
INSTANTIATE_TEST_SUITE_P(
    Cases, Flush,
    ::testing::Values(FlushCase{"nothing unsent, focus lost", false, false, true, false, 0},
                      FlushCase{"nothing unsent, quit", false, false, false, false, 0},
                      FlushCase{"gems changed, quit", true, false, false, false, 1},
                      FlushCase{"submission pending, focus lost", false, true, true, false, 1},
                      FlushCase{"focus regained never sends", true, true, false, true, 0}),
    [](const ::testing::TestParamInfo<FlushCase>& p) { return "Case" + std::to_string(p.index); });

}  // namespace
