#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "levels/LevelConfig.h"
#include "platform/AndroidInterface.h"
#include "platform/GameCenter.h"
#include "platform/IphoneInterface.h"
#include "scene/core/Node.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"
#include "support/LogCapture.h"

namespace {

using Message = std::pair<std::string, std::string>;

class BridgeTest : public ::testing::Test {
 protected:
  // The statics are reset first, and then the store is attached and the arrays are filled. The
  // score and star arrays get 20 entries to match total_level, so tests can index levels 0 to 19
  // directly.
  void SetUp() override {
    GameData::ResetForTests();
    LevelConfig::ResetForTests();
    GameConfig::ResetForTests();
    GameData::SetPreferenceStore(&prefs);
    GameData::InitAry();
    LevelConfig::total_level = 20;
    LevelConfig::unlock_level = 1;
    GameData::levelScoreAry.assign(20, 0);
    GameData::levelStarAry.assign(20, 0);
    scene::setHostActivity(&activity);
  }
  void TearDown() override {
    scene::setHostActivity(nullptr);
    GameData::ResetForTests();
    LevelConfig::ResetForTests();
    GameConfig::ResetForTests();
  }

  // Builds a bridge and makes it the one GameData forwards to. The connection to the host is
  // attempted in here, so a test that wants no host, or the debug switch on, must arrange that
  // before calling this.
  AndroidInterface& android() {
    scene::Node* obj = hw.world().createNode("bridge");
    auto* bridge = obj->addComponent<AndroidInterface>();
    bridge->init();
    GameData::GameInterface = bridge;
    return *bridge;
  }

  // A callback as the host sends it: by name on "AndroidManager", with one string, delivered
  // at the start of the next frame.
  void callBack(const std::string& callback, const std::string& arg) {
    // The node was created as "bridge" but is looked up by OBJECT_NAME, so this also proves that
    // the component has renamed it. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_NE(hw.findDeep(AndroidInterface::OBJECT_NAME), nullptr);
    // Capturing starts before the call is queued and lasts past the step, so complaints from
    // either moment are caught.
    LogCapture log;
    channel.callBack(AndroidInterface::OBJECT_NAME, callback, arg);
    hw.step();
    EXPECT_FALSE(log.contains("no handler")) << callback;
    EXPECT_FALSE(log.contains("missing object")) << callback;
  }

  // The order of these members matters: channel is built from hw.world(), so hw has to be declared
  // before it. The statics hold plain pointers to prefs and activity, which is why TearDown runs
  // its resets while both still exist.
  scene::HeadlessWorld hw;
  scene::MemoryPreferences prefs;
  scene::RecordingHost activity;
  scene::HostChannel channel{hw.world()};
};

TEST_F(BridgeTest, EveryOutgoingMessageHasItsNameAndArgument) {
  // The calls go through the base type, so the rows also prove that each operation is overridden
  // by the Android bridge.
  PhoneInterface& bridge = android();
  struct Row {
    const char* operation;
    std::function<void()> call;
    Message expected;
  };
  const std::string toast = "Load Level Error,Please Open Netweb to Update...";
  // ShowWindows also takes a title, but a message carries one string. The expected rows hold this
  // text alone, so the title "Network Error" does not reach the host.
  const std::string window = "Please open the network to Update More game levels!";
  const std::vector<Row> rows = {
      {"ShowMoreGame", [&] { bridge.ShowMoreGame(); }, {"MoreGame", "trel"}},
      {"ShowLeaderBoard", [&] { bridge.ShowLeaderBoard(); }, {"ShowLeaderBoard", "trel"}},
      {"ReadLoaclData", [&] { bridge.ReadLoaclData(); }, {"RequestGameData", "trel"}},
      {"GetNetWorkState", [&] { bridge.GetNetWorkState(); }, {"GetNetWork", "trel"}},
      {"TostMessage", [&] { bridge.TostMessage(toast); }, {"TostMessage", toast}},
      {"ShowWindows",
       [&] { bridge.ShowWindows("Network Error", window); },
       {"ShowWindows", window}},
      {"ShowInterstitial", [&] { bridge.ShowInterstitial(); }, {"Interstitial", "trel"}},
      {"OpenGooglePlay",
       [&] { bridge.OpenGooglePlay("com.trel.other"); },
       {"OpenGooglePlay", "com.trel.other"}},
      {"ShowFeedBack", [&] { bridge.ShowFeedBack(); }, {"FeedBack", "trel"}},
      {"ShowFaceBook", [&] { bridge.ShowFaceBook(); }, {"FaceBook", "trel"}},
      // Through the settings facade, as pages and windows reach it.
      {"GameData::ShowWindows",
       [&] { GameData::ShowWindows("Network Error", window); },
       {"ShowWindows", window}},
      {"GameData::TostMessage", [&] { GameData::TostMessage(toast); }, {"TostMessage", toast}},
      {"GameData::ShowInterstitial",
       [&] { GameData::ShowInterstitial(); },
       {"Interstitial", "trel"}},
  };
  for (const Row& row : rows) {
    // Clearing before each call lets the comparison with a one-element list prove that the call
    // sent exactly one message, not merely that the expected one was among several.
    activity.events.clear();
    row.call();
    EXPECT_EQ(activity.events, std::vector<Message>{row.expected}) << row.operation;
  }
}

TEST_F(BridgeTest, SubmitScoreAutoSendsOnlyARaisedScore) {
  AndroidInterface& bridge = android();
  // Nothing scored yet.
  bridge.SubmitScoreAuto(0);
  EXPECT_TRUE(activity.events.empty());

  // The submitted value is the sum over all levels. Here 500 + 400 = 900 equals the last submitted
  // 900, so nothing goes out; raising level 2 to 450 below gives 950, which does.
  GameData::levelScoreAry[0] = 500;
  GameData::levelScoreAry[1] = 400;
  GameData::SubmitHighScore[0] = 900;
  bridge.SubmitScoreAuto(0);
  EXPECT_TRUE(activity.events.empty());
  EXPECT_FALSE(GameData::CanSubmitToServer[0]);

  GameData::levelScoreAry[1] = 450;
  bridge.SubmitScoreAuto(0);
  ASSERT_EQ(activity.events.size(), 1u);
  const std::string name = activity.events[0].first;
  EXPECT_EQ(name.size(), 16u);
  // The message name ends in a NUL character that counts towards its length: 15 letters plus 1 is
  // 16. The length is passed explicitly because building the string from the bare literal would
  // stop at the NUL.
  EXPECT_EQ(name, std::string("SubmitScoreAuto\0", 16));
  EXPECT_EQ(activity.events[0].second, "950");
  EXPECT_EQ(GameData::SubmitHighScore[0], 950);
  EXPECT_TRUE(GameData::CanSubmitToServer[0]);

  // Modes that do not exist are skipped.
  bridge.SubmitScoreAuto(1);
  bridge.SubmitScoreAuto(-1);
  EXPECT_EQ(activity.events.size(), 1u);
}

TEST_F(BridgeTest, DebugSwitchConnectsNothingAndSendsNothing) {
  // Must be set before android(), since the bridge tries to connect while it is being set up.
  GameData::IsDebug = true;
  AndroidInterface& bridge = android();
  hw.step();  // the start step
  EXPECT_EQ(bridge.activity, nullptr);
  EXPECT_EQ(bridge.node().name(), AndroidInterface::OBJECT_NAME);
  bridge.ShowMoreGame();
  bridge.TostMessage("x");
  bridge.ShowInterstitial();
  // A total of 10 is above the submitted 0 and would be sent with the switch off, so the empty
  // event list below is not just the result of having no score.
  GameData::levelScoreAry[0] = 10;
  bridge.SubmitScoreAuto(0);
  EXPECT_TRUE(activity.events.empty());
}

TEST_F(BridgeTest, SendRetriesTheConnection) {
  scene::setHostActivity(nullptr);
  AndroidInterface& bridge = android();
  EXPECT_EQ(bridge.activity, nullptr);
  LogCapture log;
  bridge.ShowFeedBack();  // dropped, logged
  EXPECT_TRUE(log.contains("FeedBack"));
  scene::setHostActivity(&activity);
  bridge.ShowFeedBack();
  EXPECT_EQ(bridge.activity, &activity);
  // Only the second call arrives. The message sent without a host is lost, not queued for the
  // moment the connection succeeds.
  EXPECT_EQ(activity.events, (std::vector<Message>{{"FeedBack", "trel"}}));
}

TEST_F(BridgeTest, NetworkStateCallback) {
  android();
  // Only the exact string "0" means offline; the unexpected "2" and even an empty string count as
  // online.
  const std::vector<std::pair<std::string, int>> cases = {
      {"0", 0}, {"1", 1}, {"2", 1}, {"", 1}, {"0", 0}};
  for (const auto& [state, expected] : cases) {
    // Starts from the opposite value, so a callback that wrote nothing would fail: for "0" the
    // field is 1 beforehand and must drop to 0.
    GameData::NetAvailable = 1 - expected;
    callBack("CallBackNetState", state);
    EXPECT_EQ(GameData::NetAvailable, expected) << "\"" << state << "\"";
  }
}

TEST_F(BridgeTest, LeaderboardScoreCallback) {
  android();
  GameData::levelScoreAry[0] = 100;
  GameData::levelScoreAry[1] = 200;
  // The held high score is 100 + 200 = 300, the sum of the level scores. A value must be a
  // positive number from end to end, so "12x" is refused whole instead of being read as 12.
  for (const char* ignored : {"abc", "0", "-5", "12x", ""}) {
    callBack("LeaderBoardScoreCallback", ignored);
    EXPECT_EQ(GameData::getHighScore(0), 300) << ignored;
    EXPECT_EQ(GameData::SubmitHighScore[0], 0) << ignored;
    EXPECT_FALSE(GameConfig::GemChange) << ignored;
  }
  callBack("LeaderBoardScoreCallback", "5000");
  EXPECT_EQ(GameData::getHighScore(0), 5000);
  EXPECT_EQ(GameData::SubmitHighScore[0], 5000);
  EXPECT_TRUE(GameConfig::GemChange);
  EXPECT_EQ(prefs.getInt("HIGHSCORES_0"), 5000);
  EXPECT_TRUE(activity.events.empty());  // stored without submitting

  // A lower leaderboard value changes nothing.
  GameConfig::GemChange = false;
  callBack("LeaderBoardScoreCallback", "4000");
  EXPECT_EQ(GameData::getHighScore(0), 5000);
  EXPECT_FALSE(GameConfig::GemChange);
}

// A saved string implies an unlock level one past its last nonzero entry, and it is taken only if
// that does not fall behind the held level. With 900 in seventh place it implies 8, which beats
// the held 3.
TEST_F(BridgeTest, SavedProgressCallbacks) {
  android();
  LevelConfig::unlock_level = 3;
  callBack("LoadScoreDataCallBack", "100|0|0|0|0|0");  // implies 2: ignored
  EXPECT_EQ(GameData::levelScoreAry[0], 0);
  EXPECT_EQ(LevelConfig::unlock_level, 3);
  EXPECT_FALSE(prefs.hasKey("levelScoreString"));

  callBack("LoadScoreDataCallBack", "0|0|0|0|0|0|900");  // implies 8
  EXPECT_EQ(GameData::levelScoreAry[6], 900);
  EXPECT_EQ(LevelConfig::unlock_level, 8);
  EXPECT_EQ(prefs.getString("levelScoreString"), "0|0|0|0|0|0|900");

  // Ten finished levels would imply level 11 by the same rule, yet this callback changes neither
  // the stars, the store nor the unlock level.
  callBack("LoadStarDataCallBack", "3|3|3|3|3|3|3|3|3|3");
  EXPECT_EQ(GameData::levelStarAry, std::vector<int>(20, 0));
  EXPECT_FALSE(prefs.hasKey("levelStarString"));
  EXPECT_EQ(LevelConfig::unlock_level, 8);
}

TEST_F(BridgeTest, RemoteParameterCallback) {
  android();
  // Copied up front because the last case replaces ServerHost, and the earlier rows need the
  // starting address as their expected value.
  const std::string host = GameData::ServerHost;
  struct Case {
    std::string value;
    int earnGem;
    std::string serverHost;
  };
  const std::vector<Case> cases = {
      {"abc", 0, host},
      {"https://elsewhere/", 0, host},  // no "http://"
      {host, 0, host},
      {"1", 1, host},
      {"http://10.1.2.3/", 1, "http://10.1.2.3/"},
  };
  // Nothing is reset between cases, so their order matters: the row that changes the address comes
  // last, and earn_gem stays 1 from the row before it.
  for (const Case& c : cases) {
    callBack("BackUmengData", c.value);
    EXPECT_EQ(GameData::earn_gem, c.earnGem) << c.value;
    EXPECT_EQ(GameData::ServerHost, c.serverHost) << c.value;
    EXPECT_EQ(prefs.getInt("earn_gem"), c.earnGem) << c.value;
    EXPECT_EQ(prefs.hasKey("ServerHost"), c.serverHost != host) << c.value;
  }
  EXPECT_EQ(prefs.getString("ServerHost"), "http://10.1.2.3/");
}

TEST_F(BridgeTest, UserNameCallback) {
  android();
  callBack("BackUserNameData", "");
  EXPECT_EQ(GameData::UserEmails, "");
  EXPECT_FALSE(prefs.hasKey("UserEmails"));
  callBack("BackUserNameData", "player@example.org");
  EXPECT_EQ(GameData::UserEmails, "player@example.org");
  EXPECT_EQ(prefs.getString("UserEmails"), "player@example.org");
}

TEST_F(BridgeTest, IphoneKeepsBookkeepingAndSendsNothing) {
  GameData::Platform = GameConfig::IPHONE;
  scene::Node* obj = hw.world().createNode("ios");
  auto* ios = obj->addComponent<IphoneInterface>();
  // The bridge is installed before init() on purpose, so the first submit runs while GameCenterObj
  // is still unset.
  GameData::GameInterface = ios;
  GameData::levelScoreAry[0] = 700;

  // Without its game service object nothing is recorded.
  ios->SubmitScoreAuto(0);
  EXPECT_EQ(GameData::SubmitHighScore[0], 0);

  ios->init();
  ASSERT_TRUE(ios->GameCenterObj);
  EXPECT_EQ(ios->GameCenterObj->node().parent(), obj);
  ios->SubmitScoreAuto(0);
  EXPECT_EQ(GameData::SubmitHighScore[0], 700);
  EXPECT_TRUE(GameData::CanSubmitToServer[0]);

  // These three go through GameData, which forwards to the installed iPhone bridge; the recording
  // host would show any message that leaked into the Android channel.
  GameData::ShowLeaderBoard();
  GameData::ShowWindows("Network Error", "text");
  GameData::TostMessage("text");
  ios->OpenAppleAppPage("123456789");
  ios->OpenRatePage();
  EXPECT_TRUE(activity.events.empty());
}

TEST_F(BridgeTest, BaseDoesNothing) {
  scene::Node* obj = hw.world().createNode("base");
  auto* base = obj->addComponent<PhoneInterface>();
  base->init();
  base->ShowMoreGame();
  base->ShowLeaderBoard();
  base->SubmitScoreAuto(0);
  base->TostMessage("x");
  base->ShowWindows("a", "b");
  base->GetNetWorkState();
  // The Android bridge would store this 5000 and set GemChange. The base class ignores it, so the
  // score and the flag keep their reset values.
  base->LeaderBoardScoreCallback("5000");
  EXPECT_TRUE(activity.events.empty());
  EXPECT_EQ(GameData::getHighScore(0), 0);
  EXPECT_FALSE(GameConfig::GemChange);
}

}  // namespace
