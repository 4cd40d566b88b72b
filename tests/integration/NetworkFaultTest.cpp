// Network faults met by the whole game: the start-up requests, the level-list update, a level
// download and the progress upload, each against a server that refuses, stays silent, cuts the
// body short, answers garbage, sends 100 MB or redirects where it must not. Every other request
// goes to the reference server. Each fault must end on the game's failure path, with frames
// running meanwhile and the cache folder as it was; the healthy row shows the same checks pass
// only when the request worked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "board/GameConfig.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "levels/LevelPage.h"
#include "platform/PhoneInterface.h"
#include "platform/UHttp.h"
#include "scene/storage/Files.h"
#include "scene/web/Web.h"
#include "server/ServerTestSupport.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "shell/UpdateView.h"
#include "support/LoopbackServer.h"
#include "support/OfflineGame.h"

namespace {

using namespace std::chrono_literals;
using services_test::LoopbackServer;
using Clock = std::chrono::steady_clock;

// How the server that the moment talks to behaves.
struct Fault {
  enum class Kind { Healthy, Refused, Misbehaving };
  const char* name;
  Kind kind;
  LoopbackServer::Fault misbehaviour;
};

using Misbehaviour = LoopbackServer::Fault;
const Fault kFaults[] = {
    {"Healthy", Fault::Kind::Healthy, {}},  // the reference server answers
    {"Refused", Fault::Kind::Refused, {}},
    {"Silent", Fault::Kind::Misbehaving, Misbehaviour::Silent},
    {"CutOff", Fault::Kind::Misbehaving, Misbehaviour::CutOff},
    {"Garbage", Fault::Kind::Misbehaving, Misbehaviour::Garbage},
    {"WrongPage", Fault::Kind::Misbehaving, Misbehaviour::WrongPage},
    {"HugeAnnounced", Fault::Kind::Misbehaving, Misbehaviour::HugeAnnounced},
    {"HugeStreamed", Fault::Kind::Misbehaving, Misbehaviour::HugeStreamed},
    {"RedirectLoop", Fault::Kind::Misbehaving, Misbehaviour::RedirectLoop},
    {"RedirectToFile", Fault::Kind::Misbehaving, Misbehaviour::RedirectToFile},
};

enum class Moment {
  StartupProgress,    // a fresh device asks for its saved progress
  StartupConfig,      // an activated device asks for the configuration
  LevelList,          // the level-pack update view downloads levels.txt
  LevelDownload,      // a level marked for checking, not in the cache
  UploadOnFocusLoss,  // unsent progress when the game loses focus
  UploadOnQuit,       // ... when it quits
  UploadAfterLevel,   // the fifth improved level score of the run
};

struct MomentRow {
  Moment moment;
  const char* name;
};

const MomentRow kMoments[] = {
    {Moment::StartupProgress, "StartupProgress"},
    {Moment::StartupConfig, "StartupConfig"},
    {Moment::LevelList, "LevelList"},
    {Moment::LevelDownload, "LevelDownload"},
    {Moment::UploadOnFocusLoss, "UploadOnFocusLoss"},
    {Moment::UploadOnQuit, "UploadOnQuit"},
    {Moment::UploadAfterLevel, "UploadAfterLevel"},
};

void PrintTo(const Fault& f, std::ostream* out) {
  *out << f.name;
}
void PrintTo(const MomentRow& m, std::ostream* out) {
  *out << m.name;
}

const std::string kUpdateMessage = "Please open the network to Update More game levels!";
const std::string kLevelToast = "Load Level Error,Please Open Netweb to Update...";

std::string contentFile(const std::string& name) {
  return server_test::readFile(server_test::sampleContent() / "GameConfig/Vantacrest" / name);
}

// An older list than the content server's: what a previous download left in the cache.
const std::string kOldList = R"({"Version":1,"Levels":[{"W":1,"F":"Level21"}]})";

// What a followed file:// redirect would read: a reply that would visibly succeed.
std::string baitFor(Moment m) {
  switch (m) {
    case Moment::StartupProgress:
      return R"({"state":"success","type":0,"Gems":10})";
    case Moment::StartupConfig:
      return R"({"state":"success","type":0})";
    case Moment::LevelList:
      return contentFile("levels.txt");
    case Moment::LevelDownload:
      return contentFile("Level21.txt");
    default:
      return R"({"state":"success","iosid":"bait"})";
  }
}

using Files = std::map<std::string, std::string>;

Files snapshot(const std::filesystem::path& folder) {
  Files out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) {
      out[it->path().lexically_relative(folder).string()] = server_test::readFile(it->path());
    }
  }
  return out;
}

size_t countMessages(const scene::RecordingHost& host, const std::string& name,
                     const std::string& arg) {
  return static_cast<size_t>(std::count_if(host.events.begin(), host.events.end(), [&](auto& e) {
    return e.first == name && e.second == arg;
  }));
}

size_t countMessages(const scene::RecordingHost& host, const std::string& name) {
  return static_cast<size_t>(std::count_if(host.events.begin(), host.events.end(),
                                           [&](auto& e) { return e.first == name; }));
}

class NetworkFault : public ::testing::TestWithParam<std::tuple<Fault, MomentRow>> {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  const Fault& fault() const { return std::get<0>(GetParam()); }
  Moment moment() const { return std::get<1>(GetParam()).moment; }
  bool healthy() const { return fault().kind == Fault::Kind::Healthy; }
  bool misbehaves(Misbehaviour m) const {
    return fault().kind == Fault::Kind::Misbehaving && fault().misbehaviour == m;
  }

  void SetUp() override {
    ASSERT_TRUE(reference.ok());
    const std::filesystem::path bait = outside.path() / "bait.txt";
    ASSERT_TRUE(scene::writeText(bait.string(), baitFor(moment())));
    if (fault().kind == Fault::Kind::Refused) {
      faultPort_ = LoopbackServer::closedPort();
    } else if (fault().kind == Fault::Kind::Misbehaving) {
      faulty = std::make_unique<LoopbackServer>(
          LoopbackServer::misbehaving(fault().misbehaviour, "file://" + bait.string()));
      ASSERT_TRUE(faulty->started());
      faultPort_ = faulty->port();
    }

    // Short time-outs stand for the real minute; the body cap and redirects stay the game's.
    scene::WebLimits limits;
    limits.connectTimeout = 1000ms;
    limits.stallTimeout = 800ms;
    limits.totalTimeout = 4000ms;
    // The client's poll runs between these two hooks: its share of each frame.
    hw.world().addFrameHook([this] { pollStart_ = Clock::now(); });
    platform::setWebLimits(hw.world(), limits);
    hw.world().addFrameHook(
        [this] { longestPoll_ = std::max(longestPoll_, Clock::now() - pollStart_); });

    // The host last said the network is up.
    GameData::NetAvailable = 1;
    GameData::SetServerHost("http://127.0.0.1/");
    GameData::SyncServicePort = referenceSync();
    GameData::SetContentHost(referenceContent());
    const bool fresh = moment() == Moment::StartupProgress || moment() == Moment::LevelList;
    if (!fresh) game.prefs.setInt("activate", 1);
    if (moment() != Moment::LevelList) game.prefs.setInt("local_config_version", 1);
    ASSERT_TRUE(scene::writeText(cachePath("levels.txt"), moment() == Moment::LevelList
                                                              ? kOldList
                                                              : contentFile("levels.txt") + "\n"));
    if (moment() == Moment::StartupProgress || moment() == Moment::StartupConfig)
      GameData::SyncServicePort = momentSync();
    if (moment() == Moment::LevelList || moment() == Moment::LevelDownload)
      GameData::SetContentHost(momentContent());
  }

  void TearDown() override {
    std::ostringstream row;
    const auto ms = [](Clock::duration d) {
      return std::chrono::duration<double, std::milli>(d).count();
    };
    row << fault().name << " x " << std::get<1>(GetParam()).name << ": " << outcome_
        << "; longest frame " << ms(longest_) << " ms over " << inFlightFrames_
        << " frames with a request in flight, longest web poll " << ms(longestPoll_) << " ms";
    std::cout << "[ outcome  ] " << row.str() << "\n";
    RecordProperty("outcome", row.str());
  }

  std::string referenceSync() const { return std::to_string(reference.syncPort()); }
  std::string referenceContent() const {
    return "http://127.0.0.1:" + std::to_string(reference.contentPort()) + "/";
  }
  std::string momentSync() const {
    return healthy() ? referenceSync() : std::to_string(faultPort_);
  }
  std::string momentContent() const {
    return healthy() ? referenceContent() : "http://127.0.0.1:" + std::to_string(faultPort_) + "/";
  }

  std::filesystem::path cache() const { return game.data / "Resources"; }
  std::string cachePath(const std::string& name) const { return (cache() / name).string(); }

  size_t pending() { return platform::webClient(hw.world()).pendingCount(); }

  // One frame as the desktop loop runs it; those with a request in flight are timed.
  void frame() {
    const bool inFlight = pending() > 0;
    const auto t0 = Clock::now();
    hw.step(1, kFrame);
    if (inFlight) {
      longest_ = std::max(longest_, Clock::now() - t0);
      ++inFlightFrames_;
    }
    std::this_thread::sleep_for(1ms);
  }
  void runFor(double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) frame();
  }
  // Frames until no request is left. The bound only keeps a request that no time-out ended from
  // hanging the suite; it is far above every time-out set here.
  bool settle() {
    const auto deadline = Clock::now() + 20s;
    while (pending() > 0) {
      if (Clock::now() > deadline) return false;
      frame();
    }
    return true;
  }

  // The game's root, and a listener on the bridge for the configuration outcome before the
  // start-up sequence runs.
  void startGame() {
    game.start();
    for (int i = 0; i < 3 && !GameData::GameInterface; ++i) frame();
    ASSERT_TRUE(GameData::GameInterface) << "the controller published no bridge";
    GameData::GameInterface->addEventListener(PhoneInterface::EVENT_UPDATE_COMPLETE,
                                              [this](const scene::EventArgs& e) {
                                                const UpdateEvent* u = e.get<UpdateEvent>();
                                                events.push_back(u ? u->state : "?");
                                              });
  }

  // The game up to its menu, with every start-up request finished.
  void launch() {
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFor(1.0);
    ASSERT_TRUE(settle()) << "a start-up request never ended";
    runFor(0.5);
    ASSERT_NE(game.shown<MenuPage>(), nullptr);
  }

  // START on the menu: the map reads the catalogue from the cache.
  void toTheMap() {
    MenuPage* menu = game.shown<MenuPage>();
    ASSERT_NE(menu, nullptr);
    game.tapNode(menu->PlayButton->node());
    runFor(0.8);
    ASSERT_TRUE(settle());
    ASSERT_NE(game.shown<LevelPage>(), nullptr);
  }

  // After the moment's request was made: until it has ended, then long enough for what follows
  // (a page slide).
  void finish(double before) {
    runFor(before);
    ended_ = settle();
    runFor(1.0);
  }

  // A failed request clears the network flag; a reply that arrived sets it, whatever it holds.
  int netAfterFailure() const { return misbehaves(Misbehaviour::WrongPage) ? 1 : 0; }

  // Whether the misbehaving server was asked what the moment asks.
  bool faultyServerAsked() const {
    if (!faulty) return false;
    for (const LoopbackServer::Request& r : faulty->received()) {
      switch (moment()) {
        case Moment::StartupProgress:
          if (r.body.find("synctype=updatedata") != std::string::npos) return true;
          break;
        case Moment::StartupConfig:
          if (r.body.find("synctype=branddata") != std::string::npos) return true;
          break;
        case Moment::LevelList:
          if (r.target == "/GameConfig/Vantacrest/levels.txt") return true;
          break;
        case Moment::LevelDownload:
          if (r.target == "/GameConfig/Vantacrest/Level21.txt") return true;
          break;
        default:
          if (r.body.find("lStarString=") != std::string::npos) return true;
          break;
      }
    }
    return false;
  }

  // Declared before the game: the servers outlive its requests.
  server_test::ServerLogCapture serverLog;
  server_test::RunningServer reference;
  server_test::TempDir outside;
  std::unique_ptr<LoopbackServer> faulty;
  testsupport::OfflineGame game{"netfault"};
  scene::HeadlessWorld& hw = game.hw;

  std::vector<std::string> events;
  std::string outcome_ = "not reached";
  bool ended_ = false;

 private:
  int faultPort_ = 0;
  Clock::duration longest_{};
  Clock::time_point pollStart_{};
  Clock::duration longestPoll_{};
  int inFlightFrames_ = 0;
};

TEST_P(NetworkFault, EndsOnTheFailurePathWithTheCacheUntouched) {
  Files before;
  size_t eventsBefore = 0;
  int netBefore = 0;

  switch (moment()) {
    case Moment::StartupProgress:
    case Moment::StartupConfig:
    case Moment::LevelList: {
      before = snapshot(cache());
      ASSERT_NO_FATAL_FAILURE(startGame());
      finish(1.0);
      break;
    }
    case Moment::LevelDownload: {
      ASSERT_NO_FATAL_FAILURE(launch());
      ASSERT_NO_FATAL_FAILURE(toTheMap());
      ASSERT_GE(GameConfig::levelList.size(), 21u);
      const LevelUO& entry = GameConfig::levelList[20];
      ASSERT_EQ(entry.levelFile, "Level21");
      ASSERT_TRUE(entry.Check);
      ASSERT_FALSE(entry.isResources);
      before = snapshot(cache());
      ASSERT_EQ(before.count("Level21.txt"), 0u);
      game.control()->LevelSelectHandle(21);
      finish(1.0);
      break;
    }
    case Moment::UploadOnFocusLoss:
    case Moment::UploadOnQuit: {
      ASSERT_NO_FATAL_FAILURE(launch());
      before = snapshot(cache());
      eventsBefore = events.size();
      netBefore = GameData::NetAvailable;
      GameConfig::GemChange = true;  // gems changed this run: progress is unsent
      GameData::SyncServicePort = momentSync();
      if (moment() == Moment::UploadOnQuit) {
        hw.world().quit();
      } else {
        hw.world().focus(false);
      }
      finish(0.2);
      break;
    }
    case Moment::UploadAfterLevel: {
      ASSERT_NO_FATAL_FAILURE(launch());
      ASSERT_NO_FATAL_FAILURE(toTheMap());
      // Level 1 read from the cache: a field without bricks, completed at its first rest.
      std::string plain = "<cells>";
      for (int k = 0; k < 64; ++k) plain += R"(<cl b="0" c="-1"/>)";
      ASSERT_TRUE(scene::writeText(cachePath("Plain.txt"), plain + "</cells>"));
      LevelUO& entry = GameConfig::levelList[0];
      entry.Check = false;
      entry.isResources = false;
      entry.levelFile = "Plain";
      before = snapshot(cache());
      eventsBefore = events.size();
      netBefore = GameData::NetAvailable;
      GameData::SaveTims = 4;  // four improved scores already this run
      GameData::SyncServicePort = momentSync();
      game.control()->LevelSelectHandle(1);
      finish(1.5);
      MainPage* page = game.shown<MainPage>();
      ASSERT_NE(page, nullptr);
      EXPECT_TRUE(page->ComlpetedWinObj) << "the level ends completed whatever the upload does";
      EXPECT_EQ(GameData::SaveTims, 0) << "the fifth improvement sent the progress";
      break;
    }
  }

  EXPECT_TRUE(ended_) << "a request was still under way when every time-out had passed";
  EXPECT_EQ(pending(), 0u);
  const Files after = snapshot(cache());
  const size_t windows = countMessages(game.host, "ShowWindows");
  const size_t toasts = countMessages(game.host, "TostMessage");
  std::ostringstream seen;

  if (!healthy()) {
    EXPECT_EQ(after, before) << "the cache folder changed";
    if (faulty) {
      EXPECT_TRUE(faultyServerAsked()) << "the fault was never met";
    }
  }

  switch (moment()) {
    case Moment::StartupProgress:
      EXPECT_TRUE(events.empty());
      EXPECT_EQ(windows + toasts, 0u);
      EXPECT_NE(game.shown<MenuPage>(), nullptr);
      if (healthy()) {
        EXPECT_EQ(GameData::NetAvailable, 1);
        EXPECT_EQ(GameData::activate_bool, 1);
      } else {
        EXPECT_EQ(GameData::NetAvailable, netAfterFailure());
        EXPECT_EQ(GameData::activate_bool, 0);
        EXPECT_EQ(game.prefs.getInt("activate", 0), 0);
      }
      seen << "net " << GameData::NetAvailable << ", activated " << GameData::activate_bool << ", "
           << events.size() << " events, menu on";
      break;
    case Moment::StartupConfig:
      EXPECT_EQ(windows + toasts, 0u);
      EXPECT_NE(game.shown<MenuPage>(), nullptr);
      if (healthy()) {
        EXPECT_EQ(GameData::NetAvailable, 1);
        EXPECT_EQ(events, (std::vector<std::string>{"success"}));
      } else {
        EXPECT_EQ(GameData::NetAvailable, netAfterFailure());
        EXPECT_TRUE(events.empty()) << "a failed configuration request sends no event";
        EXPECT_EQ(game.prefs.getInt("updateVersion", 0), 0);
      }
      seen << "net " << GameData::NetAvailable << ", " << events.size() << " events, menu on";
      break;
    case Moment::LevelList:
      EXPECT_EQ(toasts, 0u);
      EXPECT_FALSE(game.control()->UpdateView_obj);
      EXPECT_EQ(hw.findDeep("UpdateView"), nullptr) << "the view is closed";
      EXPECT_EQ(hw.findDeep("Loading"), nullptr) << "the spinner is gone";
      if (healthy()) {
        EXPECT_EQ(windows, 0u);
        EXPECT_EQ(GameData::local_config_version, GameData::web_config_version);
        EXPECT_EQ(game.prefs.getInt("local_config_version", 0), GameData::web_config_version);
        EXPECT_EQ(after.at("levels.txt"), contentFile("levels.txt") + "\n");
      } else {
        EXPECT_EQ(windows, 1u);
        // A page that arrived whole is no lost connection: its message says the answer was bad.
        EXPECT_EQ(countMessages(game.host, "ShowWindows",
                                misbehaves(Misbehaviour::WrongPage) ? UpdateView::BAD_LIST_TEXT
                                                                    : kUpdateMessage),
                  1u);
        EXPECT_EQ(GameData::local_config_version, 0) << "the version stays for the next launch";
        EXPECT_EQ(game.prefs.getInt("local_config_version", 0), 0);
      }
      seen << windows << " message window, local version " << GameData::local_config_version;
      break;
    case Moment::LevelDownload: {
      EXPECT_EQ(windows, 0u);
      MainPage* board = game.shown<MainPage>();
      if (healthy()) {
        EXPECT_EQ(toasts, 0u);
        ASSERT_NE(board, nullptr);
        EXPECT_TRUE(board->GameField);
        EXPECT_EQ(after.at("Level21.txt"), contentFile("Level21.txt") + "\n");
      } else {
        EXPECT_EQ(countMessages(game.host, "TostMessage",
                                misbehaves(Misbehaviour::WrongPage)
                                    ? std::string(MainPage::BAD_LEVEL_FILE_TOAST)
                                    : kLevelToast),
                  1u);
        EXPECT_EQ(toasts, 1u);
        EXPECT_EQ(board, nullptr);
        EXPECT_NE(game.shown<LevelPage>(), nullptr) << "back on the map";
        EXPECT_EQ(hw.findDeep("GameField"), nullptr);
        EXPECT_EQ(hw.findDeep("Loading"), nullptr) << "the spinner is gone";
      }
      seen << toasts << " toast, " << (game.shown<LevelPage>() ? "map" : "board") << " shown";
      break;
    }
    case Moment::UploadOnFocusLoss:
    case Moment::UploadOnQuit:
    case Moment::UploadAfterLevel:
      EXPECT_EQ(windows + toasts, 0u);
      EXPECT_EQ(events.size(), eventsBefore) << "an upload sends no event";
      EXPECT_EQ(GameData::NetAvailable, netBefore) << "an upload leaves the network flag";
      EXPECT_EQ(GameData::RateAppId, "") << "nothing of a followed redirect was applied";
      if (moment() != Moment::UploadAfterLevel) {
        // Sent, so no longer pending; after a level its new stars mark it pending again.
        ASSERT_FALSE(GameData::CanSubmitToServer.empty());
        EXPECT_FALSE(GameData::CanSubmitToServer[0]);
      }
      if (healthy()) {
        EXPECT_TRUE(serverLog.contains("upload app 27")) << "the reference server got it";
      } else {
        EXPECT_FALSE(serverLog.contains("upload app 27"));
      }
      seen << "net " << GameData::NetAvailable << " kept, " << events.size() - eventsBefore
           << " events";
      break;
  }
  if (!healthy()) seen << ", cache " << (after == before ? "untouched" : "CHANGED");
  outcome_ = seen.str();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Fault, MomentRow>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(FaultByMoment, NetworkFault,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::ValuesIn(kMoments)),
                         caseName);

}  // namespace
