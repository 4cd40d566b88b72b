// The level-pack update view under the real controller start-up, against loopback content
// servers: what lands in the cache and the preference store, what the player is told, and how
// the view survives page switches and goes away mid-download.
#include "shell/UpdateView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "display/CoordinateSystem.h"
#include "display/Events.h"
#include "display/ScreenAdaptation.h"
#include "levels/LevelCatalog.h"
#include "levels/LevelConfig.h"
#include "platform/AndroidInterface.h"
#include "platform/ContentServer.h"
#include "platform/UHttp.h"
#include "prefabs/UpdateViewPrefabs.h"
#include "scene/host/TestDriver.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/storage/Files.h"
#include "scene/storage/Prefs.h"
#include "server/ServerTestSupport.h"
#include "shell/ControllerScene.h"
#include "shell/GameControl.h"
#include "shell/Loading.h"
#include "shell/PageInterface.h"
#include "support/LoopbackServer.h"
#include "support/ServiceTestSupport.h"
#include "support/StandInPage.h"

using namespace std::chrono_literals;
using services_test::LoopbackServer;

namespace {

const char* const kListPath = "/GameConfig/Vantacrest/levels.txt";
const char* const kList = R"({"Levels":[{"W":1,"F":"Level21"},{"W":0,"F":"Level22"}]})";

// The Android bridge with the message windows recorded and no sync traffic.
class WindowBridge : public AndroidInterface {
 public:
  static inline std::vector<std::string>* windows = nullptr;
  void ShowWindows(const std::string& title, const std::string& content) override {
    if (windows) windows->push_back(title + "|" + content);
  }
  void UpdateOnlineConfig() override {}
  void RequestGameData() override {}
};

// A content server that holds its answer until the test opens the gate.
class HeldServer {
 public:
  explicit HeldServer(std::string body)
      : gate_(std::make_shared<std::atomic<bool>>(false)),
        server_([gate = gate_, text = std::move(body)](const LoopbackServer::Request&,
                                                       LoopbackServer::Reply& reply) {
          while (!gate->load())
            if (!reply.pause(5ms)) return;
          reply.send(LoopbackServer::response(200, text));
        }) {}
  std::string base() const { return server_.url("/"); }
  size_t asked() const { return server_.received().size(); }
  void open() { gate_->store(true); }

 private:
  std::shared_ptr<std::atomic<bool>> gate_;
  LoopbackServer server_;
};

class UpdateViewTest : public ::testing::Test {
 protected:
  UpdateViewTest() {
    data_test::ResetStatics();
    GameControl::GAME_STATE = 0;
    WindowBridge::windows = &windows;
    savedDataFolder = UHttp::DataFolder();
    UHttp::SetDataFolder(tmp.file("data"));
    GameData::SetPreferenceStore(&prefs);
    GameData::SetRandom(&hw.world().random());
    scene::WebLimits limits;
    limits.connectTimeout = 2s;
    limits.stallTimeout = 10s;
    platform::setWebLimits(hw.world(), limits);
    control = buildControllerScene<WindowBridge, testsupport::StandInPage>(hw.world());
    prefabs::registerUpdateViewPrefabs(hw.world());
    control->UpdateView_link = std::string(prefabs::kUpdateViewLink);
  }
  ~UpdateViewTest() override {
    ScreenAdaptation::clip_height = 0;
    WindowBridge::windows = nullptr;
    GameData::GameInterface.reset();
    data_test::ResetStatics();
    UHttp::SetDataFolder(savedDataFolder);
  }

  // Start-up until the controller has opened its view.
  UpdateView* launch(const std::string& host) {
    GameData::TxtServiceHost = host;
    for (int i = 0; i < 20 && GameControl::GAME_STATE != GameControl::MENU_INDEX; ++i)
      hw.step(1, 0.05);
    return control->UpdateView_obj.get();
  }
  // Frames with a short real sleep, as the game loop runs, until the view has closed.
  bool runUntilClosed(int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && control->UpdateView_obj; ++i) {
      hw.step();
      std::this_thread::sleep_for(1ms);
    }
    hw.step(3);  // nothing further may arrive
    return !control->UpdateView_obj;
  }
  std::optional<std::string> cached() const {
    return scene::readText(UHttp::GetLocalDataPath() + "levels.txt");
  }
  size_t childrenNamed(const std::string& name) const {
    size_t n = 0;
    const scene::Node& parent = control->node();
    for (size_t i = 0; i < parent.childCount(); ++i) {
      const scene::Node* c = parent.child(i);
      if (c && c->name() == name && !c->destroying()) ++n;
    }
    return n;
  }

  services_test::TempDir tmp;
  std::string savedDataFolder;
  scene::HeadlessWorld hw{{480, 800}};
  scene::MemoryPreferences prefs;
  std::vector<std::string> windows;
  GameControl* control = nullptr;
};

TEST_F(UpdateViewTest, ADownloadedListIsCachedAndItsVersionRecorded) {
  ContentServer server;
  ASSERT_TRUE(server.started());
  server.put(kListPath, kList);
  prefs.setInt("web_config_version", 4);  // announced by an earlier configuration answer
  ASSERT_NE(launch(server.base()), nullptr);
  ASSERT_TRUE(runUntilClosed());

  EXPECT_EQ(server.requested(), std::vector<std::string>{kListPath});
  EXPECT_EQ(cached(), std::string(kList) + "\n");
  EXPECT_EQ(GameData::local_config_version, 4);
  EXPECT_EQ(prefs.getInt("local_config_version", -1), 4);
  EXPECT_TRUE(windows.empty());
  EXPECT_EQ(childrenNamed("UpdateView"), 0u);
}

struct FailureCase {
  const char* name;
  bool refused;  // nobody listens; otherwise the server answers 404
  bool earlierList;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class UpdateViewFailure : public UpdateViewTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateViewFailure, ThePlayerIsToldAndNothingIsStored) {
  const FailureCase c = GetParam();
  ContentServer server;  // holds no list: 404
  ASSERT_TRUE(server.started());
  const std::string host =
      c.refused ? "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/"
                : server.base();
  const std::string earlier = R"({"Levels":[]})";
  if (c.earlierList) {
    ASSERT_TRUE(UHttp::SaveTxtToLocal("levels.txt", earlier));
  }
  ASSERT_NE(launch(host), nullptr) << c.name;
  ASSERT_TRUE(runUntilClosed()) << c.name;

  EXPECT_EQ(
      windows,
      std::vector<std::string>{"Network Error|Please open the network to Update More game levels!"})
      << c.name;
  EXPECT_FALSE(prefs.hasKey("local_config_version")) << c.name;
  EXPECT_EQ(GameData::local_config_version, 0) << c.name;
  if (c.earlierList) {
    EXPECT_EQ(cached(), earlier + "\n") << c.name;
  } else {
    EXPECT_FALSE(cached()) << c.name;
  }
  EXPECT_EQ(childrenNamed("UpdateView"), 0u) << c.name;
  EXPECT_EQ(server.requested().size(), c.refused ? 0u : 1u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateViewFailure,
                         ::testing::Values(FailureCase{"not found", false, false},
                                           FailureCase{"refused", true, false},
                                           FailureCase{"not found, list kept", false, true}),
                         [](const ::testing::TestParamInfo<FailureCase>& p) {
                           return "Case" + std::to_string(p.index);
                         });

// An answer that arrives whole but is no list the game may take (a foreign page, a list past the
// levels the sync service takes) is not the network's fault, and the message says so.
std::string listOneLevelTooLong() {
  std::string out = R"({"Levels":[)";
  for (int k = 0; k < LevelCatalog::kMaxLevels - LevelCatalog::BuiltInCount() + 1; ++k)
    out += std::string(k ? "," : "") + R"({"W":1,"F":"Level)" + std::to_string(21 + k) + "\"}";
  return out + "]}";
}

class UpdateViewBadAnswer : public UpdateViewTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(UpdateViewBadAnswer, SaysTheAnswerWasBadNotNetworkError) {
  const std::string body =
      std::string(GetParam()) == "too long" ? listOneLevelTooLong() : std::string(GetParam());
  ContentServer server;
  ASSERT_TRUE(server.started());
  server.put(kListPath, body);
  ASSERT_NE(launch(server.base()), nullptr);
  ASSERT_TRUE(runUntilClosed());
  EXPECT_EQ(windows,
            std::vector<std::string>{UpdateView::BAD_LIST_TITLE + "|" + UpdateView::BAD_LIST_TEXT});
  EXPECT_FALSE(cached()) << "nothing of it is kept";
  EXPECT_EQ(GameData::local_config_version, 0);
  EXPECT_FALSE(prefs.hasKey("local_config_version"));
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateViewBadAnswer,
                         ::testing::Values("<html><body>Sign in to use this network</body></html>",
                                           "too long"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.index == 0 ? "ForeignPage" : "OneLevelTooMany");
                         });

TEST_F(UpdateViewTest, APageSwitchHidesTheSpinnerWhileTheDownloadGoesOn) {
  HeldServer server(kList);
  // As if the screen cut the bottom of the design screen (the design-sized test screen leaves
  // the value as it is).
  ScreenAdaptation::clip_height = 0.4f;
  UpdateView* view = launch(server.base());
  ASSERT_NE(view, nullptr);
  // The spinner turns at the centre of the visible area.
  Loading* spinner = view->Loading_Obj.get();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->node().parent(), &view->node());
  const scene::Vec3 at = spinner->node().position();
  EXPECT_NEAR(at.x, 0, 1e-4);
  EXPECT_NEAR(at.y, 0.4f, 1e-4);
  const int before = spinner->angle;
  hw.step(5);
  EXPECT_NE(spinner->angle, before);
  if (const char* dir = std::getenv("ORBELLE_SHOT_DIR")) {
    scene::OffscreenRenderer shot(hw.world().screenSize());
    shot.draw(hw.world());
    EXPECT_TRUE(shot.savePng((std::filesystem::path(dir) / "update_spinner.png").string()));
  }
  ASSERT_TRUE(view->Http);

  control->GoToPage(GameControl::HELP_INDEX, scene::makeParams());
  hw.run(0.3);
  EXPECT_TRUE(view->Loading_Obj) << "still shown during the slide";
  hw.run(0.4);
  EXPECT_FALSE(view->Loading_Obj) << "hidden once the slide has ended";
  EXPECT_TRUE(control->UpdateView_obj.live());
  EXPECT_TRUE(view->Http.live()) << "the download goes on";
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::HELP_INDEX);

  // The next switch finds no spinner to hide.
  control->BackToPage(GameControl::MENU_INDEX, scene::makeParams());
  hw.run(0.7);
  EXPECT_TRUE(control->UpdateView_obj.live());

  server.open();
  ASSERT_TRUE(runUntilClosed());
  EXPECT_EQ(server.asked(), 1u);
  EXPECT_EQ(cached(), std::string(kList) + "\n");
  EXPECT_EQ(prefs.getInt("local_config_version", -1), GameData::web_config_version);
  EXPECT_TRUE(windows.empty());
}

TEST_F(UpdateViewTest, DisposedMidDownloadItLeavesNothingBehind) {
  HeldServer server(kList);
  UpdateView* view = launch(server.base());
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 500 && server.asked() == 0; ++i) {
    hw.step();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(server.asked(), 1u) << "the request is under way";

  view->Dispose();
  view->Dispose();  // a second call is harmless
  hw.step();
  EXPECT_FALSE(control->UpdateView_obj);
  EXPECT_EQ(childrenNamed("UpdateView"), 0u);
  // The controller's own close finds nothing left to close.
  control->loadConfigCompleted(0);

  server.open();
  for (int i = 0; i < 100; ++i) {
    hw.step();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(cached());
  EXPECT_TRUE(windows.empty());
  EXPECT_FALSE(prefs.hasKey("local_config_version"));
}

TEST_F(UpdateViewTest, ATemplateWithoutItsPartsReportsFailureAndCloses) {
  hw.world().registerTemplate("bare", [](scene::World& w, scene::Node& parent) {
    scene::Node* n = w.createNode("UpdateView", &parent);
    n->addComponent<UpdateView>();
    return n;
  });
  control->UpdateView_link = "bare";
  launch("http://127.0.0.1:9/");
  hw.step();
  EXPECT_FALSE(control->UpdateView_obj);
  EXPECT_EQ(childrenNamed("UpdateView"), 0u);
  EXPECT_FALSE(prefs.hasKey("local_config_version"));
  EXPECT_TRUE(windows.empty()) << "a scene fault is not the player's network";
}

// The reference server's sample content through the real start-up; the next launch's
// catalogue then holds the built-in levels and the twenty downloaded ones.
TEST_F(UpdateViewTest, TheSampleLevelPackReachesTheCatalogue) {
  server_test::RunningServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_NE(launch("http://127.0.0.1:" + std::to_string(server.contentPort()) + "/"), nullptr);
  ASSERT_TRUE(runUntilClosed());
  EXPECT_TRUE(windows.empty());
  EXPECT_EQ(prefs.getInt("local_config_version", -1), GameData::web_config_version);
  const std::string sample =
      server_test::readFile(server_test::sampleContent() / "GameConfig/Vantacrest/levels.txt");
  EXPECT_EQ(cached(), sample + "\n");

  // The level page's reading of the catalogue, as at the next launch.
  GameConfig::init();
  LevelConfig::total_level = 0;
  LevelCatalog::Read(cached());
  ASSERT_EQ(GameConfig::levelList.size(), 40u);
  EXPECT_EQ(LevelConfig::total_level, 40);
  for (size_t i = 20; i < 40; ++i) {
    const auto& level = GameConfig::levelList[i];
    EXPECT_EQ(level.levelFile, "Level" + std::to_string(i + 1));
    EXPECT_FALSE(level.isResources);
  }
  EXPECT_TRUE(GameConfig::levelList[19].isResources);
}

}  // namespace
