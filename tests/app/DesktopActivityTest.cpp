// The desktop host's answers to each message of the game, in a headless world under the fake
// clock: callbacks as the game's bridge object receives them, and the overlays on screen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/DesktopActivity.h"
#include "app/LocalLeaderboard.h"
#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/ScreenAdaptation.h"
#include "levels/LevelConfig.h"
#include "platform/AndroidInterface.h"
#include "prefabs/DesktopOverlays.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Camera.h"
#include "scene/core/Handlers.h"
#include "scene/core/Node.h"
#include "scene/host/Device.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/render/Image.h"
#include "scene/storage/Prefs.h"
#include "support/LogCapture.h"
#include "support/ServiceTestSupport.h"

namespace {

using Call = std::pair<std::string, std::string>;
// The length is given because the text ends in a NUL character: 15 letters plus that NUL make 16.
// Built from the literal alone, the string would stop before it. The tests send the name with and
// without the NUL and expect a score to be recorded either way.
const std::string kScoreMessage("SubmitScoreAuto\0", 16);

// Stands where the game's bridge object stands and keeps every callback that reaches it.
class CallbackRecorder final : public scene::Component {
 public:
  std::vector<Call> calls;
  void net(const scene::ParamsPtr& p) { keep("CallBackNetState", p); }
  void scores(const scene::ParamsPtr& p) { keep("LoadScoreDataCallBack", p); }
  void stars(const scene::ParamsPtr& p) { keep("LoadStarDataCallBack", p); }
  const scene::HandlerTable* handlers() const override {
    // The strings are the names the callbacks are sent to, so they must match the names expected
    // in the rows below. The null first argument means there is no parent table to fall back on.
    static const scene::HandlerTable table(
        nullptr, {scene::handler<&CallbackRecorder::net>("CallBackNetState"),
                  scene::handler<&CallbackRecorder::scores>("LoadScoreDataCallBack"),
                  scene::handler<&CallbackRecorder::stars>("LoadStarDataCallBack")});
    return &table;
  }

 private:
  void keep(const char* name, const scene::ParamsPtr& p) {
    calls.emplace_back(name, AndroidInterface::CallbackArgument(p));
  }
};

// The text of a caption, read back from its glyph objects (each is named after its character).
std::string captionText(const scene::Node& font) {
  std::string s;
  // Nodes already marked for destruction can still hang in the tree, and their letters must not
  // mix with the new text.
  for (size_t i = 0; i < font.childCount(); ++i)
    if (const scene::Node* g = font.child(i); g && !g->destroying()) s += g->name();
  return s;
}

// Every caption under a node, in tree order.
void captions(const scene::Node& n, std::vector<std::string>& out) {
  if (n.destroying()) return;
  // The walk stops at a caption, since its children are single glyphs and not further captions.
  if (n.name() == "UFont_obj") {
    out.push_back(captionText(n));
    return;
  }
  for (size_t i = 0; i < n.childCount(); ++i)
    if (const scene::Node* c = n.child(i)) captions(*c, out);
}
std::vector<std::string> captions(const scene::Node& n) {
  std::vector<std::string> out;
  captions(n, out);
  return out;
}

class DesktopActivityTest : public ::testing::Test {
 protected:
  // GameData, LevelConfig and GameConfig keep static state that outlives a test, so it is reset
  // both here and in TearDown.
  void SetUp() override {
    GameData::ResetForTests();
    LevelConfig::ResetForTests();
    GameConfig::ResetForTests();
    GameData::SetPreferenceStore(&prefs);
    scene::setLocalDateTimeProvider([this] { return today; });

    scene::World& w = hw.world();
    prefabs::registerTextPrefabs(w);
    // These three layers take the indexes 0 to 2, which is why the toast test expects the overlay
    // layer at 3.
    prefabs::registerDesktopOverlays(w, {"Background", "Default", "UI"});
    scene::Node* cam = w.createNode("Main Camera");
    cam->setLocalPosition({0, 0, -10});
    auto* camera = cam->addComponent<scene::Camera>();
    // Half the height is 4 units, so the view is 8 high and, at 0.6, 4.8 wide. At 100 design
    // pixels per unit that is the 480 by 800 screen the taps are computed for.
    camera->setOrthographicSize(4);
    camera->setAspect(0.6f);
    w.setMainCamera(camera);
    // The node carries the bridge's name, so callbacks addressed to the bridge arrive at the
    // recorder.
    recorder = w.createNode(AndroidInterface::OBJECT_NAME)->addComponent<CallbackRecorder>();

    // The hooks read the fixture's fields when they are called, so a test can change interfaceUp
    // after the activity has been built.
    hooks.interfaceUp = [this] { return interfaceUp; };
    hooks.openLink = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    // Reads the preference at the time of the call, so a submitted score is stored with the
    // progress of that moment.
    hooks.levelScoreString = [] { return GameData::ReadStringPrefs("levelScoreString", ""); };
  }
  void TearDown() override {
    // The provider set in SetUp captures this fixture, so it has to go before the fixture does.
    scene::setLocalDateTimeProvider({});
    GameData::ResetForTests();
    LevelConfig::ResetForTests();
    GameConfig::ResetForTests();
  }

  DesktopActivity make(DesktopLinks links = {}) {
    return DesktopActivity(hw.world(), channel, board, std::move(links), hooks);
  }

  // The order of these members matters, as C++ initialises them from top to bottom: channel needs
  // the world of hw, and board needs the folder of dir.
  scene::HeadlessWorld hw;
  scene::HostChannel channel{hw.world()};
  scene::MemoryPreferences prefs;
  services_test::TempDir dir;
  LocalLeaderboard board{dir.file(LocalLeaderboard::kFileName)};
  scene::LocalDateTime today{2024, 5, 17, 20, 15, 0, 5};
  bool interfaceUp = false;
  std::vector<std::string> opened;
  DesktopActivity::Hooks hooks;
  CallbackRecorder* recorder = nullptr;
};

TEST_F(DesktopActivityTest, EachMessageAnswersAsADesktopShould) {
  struct Row {
    const char* what;
    std::string name, arg;
    std::string serverHost;
    bool interfaceUp;
    std::string savedScores;  // the local leaderboard's saved progress
    std::vector<Call> callbacks;
    const char* logged;
  };
  const std::vector<Row> rows = {
      {"offline, remote sync host",
       "GetNetWork",
       "trel",
       "http://sync.example.org/",
       false,
       "",
       {{"CallBackNetState", "0"}},
       "network not available"},
      {"online, remote sync host",
       "GetNetWork",
       "trel",
       "http://sync.example.org/",
       true,
       "",
       {{"CallBackNetState", "1"}},
       "network available"},
      {"offline, sync service on loopback",
       "GetNetWork",
       "trel",
       "http://127.0.0.1/",
       false,
       "",
       {{"CallBackNetState", "1"}},
       "network available"},
      {"offline, sync service on localhost",
       "GetNetWork",
       "trel",
       "http://localhost:7538/",
       false,
       "",
       {{"CallBackNetState", "1"}},
       "network available"},
      {"saved progress handed back",
       "RequestGameData",
       "trel",
       "http://127.0.0.1/",
       false,
       "0|0|0|0|0|0|900",
       {{"LoadScoreDataCallBack", "0|0|0|0|0|0|900"}},
       "saved progress"},
      {"nothing saved: no answer",
       "RequestGameData",
       "trel",
       "http://127.0.0.1/",
       false,
       "",
       {},
       "no saved progress"},
      {"no adverts", "Interstitial", "trel", "", false, "", {}, "no adverts"},
      {"more games, no page set", "MoreGame", "trel", "", false, "", {}, "no page set"},
      {"social page, no page set", "FaceBook", "trel", "", false, "", {}, "no page set"},
      {"feedback, no page set", "FeedBack", "trel", "", false, "", {}, "no page set"},
      {"store page, no page set",
       "OpenGooglePlay",
       "com.trel.other",
       "",
       false,
       "",
       {},
       "no page set"},
      {"unknown message",
       std::string("Vibrate\x01", 8),
       "x",
       "",
       false,
       "",
       {},
       "unknown message Vibrate\\x01"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // One recorder serves all rows, so the calls of the previous row have to go first.
    recorder->calls.clear();
    GameData::ServerHost = row.serverHost;
    interfaceUp = row.interfaceUp;
    // Each row has its own board, so progress saved for one row cannot answer the next one.
    LocalLeaderboard local("");
    if (!row.savedScores.empty()) {
      ASSERT_TRUE(local.setSavedScoreString(row.savedScores));
    }
    DesktopActivity activity(hw.world(), channel, local, {}, hooks);
    // The capture starts before the event, as the expected line is logged while the event or the
    // following frame is handled.
    LogCapture log;
    activity.onEvent(row.name, row.arg);
    EXPECT_TRUE(recorder->calls.empty()) << "answers wait for the next frame";
    // One frame delivers the queued callbacks. Checking before and after it shows that the answer
    // is not sent from within onEvent.
    hw.step();
    EXPECT_EQ(recorder->calls, row.callbacks);
    EXPECT_TRUE(log.contains(row.logged)) << row.logged;
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(activity.message(), nullptr);
  }
}

// The whole road with the game's real bridge: its requests reach the desktop, the answers
// reach the bridge's callbacks and change the game's settings.
TEST_F(DesktopActivityTest, TheGamesBridgeGetsItsAnswers) {
  // SetUp gave the recorder's node the bridge's name. It gives that name up here, so that answers
  // are not caught by the recorder instead of the real bridge.
  recorder->node().setName("recorder");
  scene::Node* obj = hw.world().createNode("bridge");
  auto* bridge = obj->addComponent<AndroidInterface>();
  DesktopActivity activity = make();
  // The host keeps a pointer to a local object, so it must be cleared at the end of the test. An
  // ASSERT added in between could return early and leave the pointer dangling.
  scene::setHostActivity(&activity);
  bridge->init();
  GameData::InitAry();
  LevelConfig::total_level = 20;
  LevelConfig::unlock_level = 1;
  // Both lists get one entry for each of the 20 levels, with no score and no stars, so the values
  // checked below can only come from the restored text.
  GameData::levelScoreAry.assign(20, 0);
  GameData::levelStarAry.assign(20, 0);
  GameData::GameInterface = bridge;

  GameData::ServerHost = "http://127.0.0.1/";
  bridge->GetNetWorkState();
  hw.step();
  EXPECT_EQ(GameData::NetAvailable, 1);

  // A score submitted with the progress of the moment; later the store is lost and the game,
  // starting afresh, asks the host for its copy.
  prefs.setString("levelScoreString", "800|650|0|0|0|0|0|0");
  activity.onEvent(kScoreMessage, "1450");
  // With the preferences empty, the only copy of the progress left is the one the leaderboard took
  // when the score was submitted.
  prefs.deleteAll();
  bridge->ReadLoaclData();
  hw.step();
  // The first two fields, 800 and 650, are the scores of levels 1 and 2, so level 3 is the next
  // one open.
  EXPECT_EQ(LevelConfig::unlock_level, 3);
  EXPECT_EQ(GameData::getScoreOflevel(1), 800);
  EXPECT_EQ(GameData::getScoreOflevel(2), 650);
  // The restored text is also written back to the emptied preferences.
  EXPECT_EQ(prefs.getString("levelScoreString"), "800|650|0|0|0|0|0|0");
  scene::setHostActivity(nullptr);
}

TEST_F(DesktopActivityTest, ToastShowsTheTextForTwoSecondsAndANewOneReplacesIt) {
  DesktopActivity activity = make();
  activity.onEvent("TostMessage", "Level saved!");
  scene::Node* toast = activity.toast();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(captions(*toast), std::vector<std::string>{"LEVELSAVED!"});
  EXPECT_TRUE(toast->isDescendantOf(hw.world().mainCamera()->node()))
      << "the toast moves with the camera";
  scene::Node* panel = toast->findDeep("Panel");
  ASSERT_TRUE(panel && panel->drawable());
  EXPECT_EQ(panel->drawable()->sortingLayer(), prefabs::kOverlayLayer);
  EXPECT_EQ(hw.world().sortingLayerIndex(prefabs::kOverlayLayer), 3) << "on top";

  // The toast lasts 2 seconds: it is still there after 1.9 and gone after 2.1.
  hw.run(1.9);
  ASSERT_NE(activity.toast(), nullptr);
  hw.run(0.2);
  EXPECT_EQ(activity.toast(), nullptr);
  // Searches the whole world too, so a node the activity merely forgot would be noticed.
  EXPECT_EQ(hw.findDeep(prefabs::kToastObject), nullptr);

  // One toast at a time: the newer one wins, and has its own full time.
  activity.onEvent("TostMessage", "first");
  hw.run(1.0);
  activity.onEvent("TostMessage", "second");
  hw.step();
  ASSERT_NE(activity.toast(), nullptr);
  EXPECT_EQ(captions(*activity.toast()), std::vector<std::string>{"SECOND"});
  // About 2.5 seconds after the first toast but only 1.5 after the second. Had the new toast
  // inherited the old deadline, it would be gone by now.
  hw.run(1.5);
  EXPECT_NE(activity.toast(), nullptr);
  hw.run(0.6);
  EXPECT_EQ(activity.toast(), nullptr);
}

TEST_F(DesktopActivityTest, LongToastWrapsInsideTheScreen) {
  DesktopActivity activity = make();
  activity.onEvent("TostMessage", "Load Level Error,Please Open Netweb to Update...");
  ASSERT_NE(activity.toast(), nullptr);
  const std::vector<std::string> lines = captions(*activity.toast());
  ASSERT_GE(lines.size(), 2u);
  // The lines are joined in tree order and compared without blanks, so a lost, repeated or
  // misplaced word would show wherever the text is broken.
  std::string joined;
  for (const std::string& l : lines) joined += l;
  EXPECT_EQ(joined, "LOADLEVELERROR,PLEASEOPENNETWEBTOUPDATE...") << "no word lost";
  const scene::Node* panel = activity.toast()->findDeep("Panel");
  ASSERT_TRUE(panel && panel->drawable());
  // 4.8 units is the full width of the view set up in SetUp.
  EXPECT_LE(panel->drawable()->size().x, 4.8f);
  EXPECT_GT(panel->drawable()->size().y, 0.5f);
}

TEST_F(DesktopActivityTest, LeaderboardListsRecordedScoresBestFirstAndCloses) {
  DesktopActivity activity = make();
  activity.onEvent(kScoreMessage, "1200");
  // The day changes between submissions, so the list shows whether each score keeps the day it was
  // made.
  today.day = 18;
  activity.onEvent("SubmitScoreAuto", "3000");
  activity.onEvent(kScoreMessage, "800");

  activity.onEvent("ShowLeaderBoard", "trel");
  scene::Node* overlay = activity.leaderboard();
  ASSERT_NE(overlay, nullptr);
  scene::Node* rows = overlay->findDeep(prefabs::kLeaderboardRows);
  ASSERT_NE(rows, nullptr);
  // Each row is three captions: rank, score and day. The scores were sent as 1200, 3000, 800 and
  // must come out sorted, with 1200 still showing the earlier day.
  EXPECT_EQ(captions(*rows), (std::vector<std::string>{"1.", "3000", "2024.05.18", "2.", "1200",
                                                       "2024.05.17", "3.", "800", "2024.05.18"}));

  // The close button.
  scene::Node* close = overlay->findDeep(prefabs::kLeaderboardClose);
  ASSERT_NE(close, nullptr);
  const scene::Vec3 at = close->position();
  // Converts engine units to design pixels: 100 pixels per unit, the origin in the middle of the
  // screen and y turned downwards. A button at (1, 2) would be tapped at (340, 200).
  hw.tap({at.x * 100 + 240, 400 - at.y * 100});
  EXPECT_EQ(activity.leaderboard(), nullptr);

  // A tap anywhere else, even on the panel, closes it as well, and reaches nothing below.
  activity.onEvent("ShowLeaderBoard", "trel");
  ASSERT_NE(activity.leaderboard(), nullptr);
  hw.step();
  // The node picked in the middle of the screen must belong to the overlay; otherwise the tap
  // would go to whatever lies below.
  EXPECT_NE(hw.world().pick(hw.designToScreen({240, 400})), nullptr);
  EXPECT_TRUE(
      hw.world().pick(hw.designToScreen({240, 400}))->isDescendantOf(*activity.leaderboard()));
  hw.tap({240, 400});
  EXPECT_EQ(activity.leaderboard(), nullptr);
}

TEST_F(DesktopActivityTest, EmptyLeaderboardSaysSo) {
  DesktopActivity activity = make();
  activity.onEvent("ShowLeaderBoard", "trel");
  ASSERT_NE(activity.leaderboard(), nullptr);
  scene::Node* rows = activity.leaderboard()->findDeep(prefabs::kLeaderboardRows);
  ASSERT_NE(rows, nullptr);
  // An empty board shows one caption instead of an empty list; the blanks of the sentence are
  // missing for the reason given at captionText.
  EXPECT_EQ(captions(*rows), std::vector<std::string>{"NOSCORESYET"});
}

TEST_F(DesktopActivityTest, SubmittedScoresAreKeptWithTheProgressOfTheMoment) {
  DesktopActivity activity = make();
  prefs.setString("levelScoreString", "950|730|0|0|0|0");
  struct Row {
    std::string name, arg;
    bool recorded;
  };
  // Only whole positive numbers that fit are recorded. Letters, zero, a negative value, nothing,
  // trailing characters and a number too large for 32 bits are refused, so the count goes to 1,
  // then 2, and stays there.
  const std::vector<Row> rows = {
      {kScoreMessage, "950", true},  {"SubmitScoreAuto", "1680", true},
      {kScoreMessage, "abc", false}, {kScoreMessage, "0", false},
      {kScoreMessage, "-5", false},  {kScoreMessage, "", false},
      {kScoreMessage, "12x", false}, {kScoreMessage, "99999999999999", false},
  };
  size_t expected = 0;
  for (const Row& row : rows) {
    activity.onEvent(row.name, row.arg);
    if (row.recorded) ++expected;
    EXPECT_EQ(board.entries().size(), expected) << row.arg;
  }
  EXPECT_EQ(board.savedScoreString(), "950|730|0|0|0|0");

  // Kept in the data folder for the next run.
  LocalLeaderboard again(dir.file(LocalLeaderboard::kFileName));
  // An ASSERT, because the two lines below index the entries. The second board reads the same
  // file, and 1680 comes first although it was sent after 950.
  ASSERT_EQ(again.entries().size(), 2u);
  EXPECT_EQ(again.entries()[0].score, 1680);
  EXPECT_EQ(again.entries()[1].score, 950);
  EXPECT_EQ(again.savedScoreString(), "950|730|0|0|0|0");
}

TEST_F(DesktopActivityTest, LinksOpenOnlyWhenConfigured) {
  {
    // The block ends this activity, which has no links, before one with links is made.
    DesktopActivity activity = make();
    for (const char* name : {"MoreGame", "FaceBook", "FeedBack"}) activity.onEvent(name, "trel");
    activity.onEvent("OpenGooglePlay", "com.trel.other");
    EXPECT_TRUE(opened.empty());
  }
  DesktopLinks links;
  links.moreGames = "https://example.org/games";
  links.faceBook = "https://example.org/social";
  links.feedBack = "https://example.org/feedback";
  // The store link is a prefix, and the identifier from the message is added to its end.
  links.store = "https://store.example.org/app?id=";
  DesktopActivity activity = make(links);
  for (const char* name : {"MoreGame", "FaceBook", "FeedBack"}) activity.onEvent(name, "trel");
  activity.onEvent("OpenGooglePlay", "com.trel.other");
  // The identifier comes from the sync service: anything but a plain identifier is refused.
  activity.onEvent("OpenGooglePlay", "x; rm -rf ~");
  activity.onEvent("OpenGooglePlay", "../../etc");
  activity.onEvent("OpenGooglePlay", "");
  // Four links in the order they were sent: the three refused identifiers must leave no entry, not
  // even the bare store prefix.
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://example.org/games", "https://example.org/social",
                                      "https://example.org/feedback",
                                      "https://store.example.org/app?id=com.trel.other"}));
}

// The message window is the game's own: the frames go on behind it, a tap on the page below
// reaches the window instead, and messages that come meanwhile wait for OK.
TEST_F(DesktopActivityTest, MessageWindowsOverTheGameOneAtATimeUntilOk) {
  DesktopActivity activity = make();
  activity.onEvent("ShowWindows", "Please open the network to Update More game levels!");
  // Sent while the first window is up, so it has to wait. Its text holds characters such as '('
  // and '/' that the bitmap font's set lacks.
  activity.onEvent("ShowWindows", "Your progress cannot be saved right now: (/tmp/x/prefs.sqlite)");
  scene::Node* first = activity.message();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(activity.messagesWaiting(), 1u);
  // The game clock must go on while the window is open, as the window does not pause the world.
  const double before = hw.world().time();
  hw.step();
  EXPECT_GT(hw.world().time(), before);

  scene::Node* title = first->findDeep("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(captions(*title), (std::vector<std::string>{"ORBELLE"}));
  scene::Node* lines = first->findDeep("Lines");
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(lines->drawable(), nullptr);
  // The body text is a picture made at run time, not a row of glyphs, so the test checks for the
  // image instead of reading captions.
  EXPECT_NE(scene::runtimeImage(lines->drawable()->texture()), nullptr);

  // A tap beside the panel lands on the window's backdrop and leaves it up.
  ASSERT_NE(hw.world().pick(hw.designToScreen({20, 20})), nullptr);
  EXPECT_TRUE(hw.world().pick(hw.designToScreen({20, 20}))->isDescendantOf(*first));
  hw.tap({20, 20});
  EXPECT_EQ(activity.message(), first);

  // Looks the button up in whichever window is open at the time, so it serves both messages. A
  // window must be up when it is called, and a failed ASSERT inside leaves only the lambda, not
  // the test.
  const auto pressOk = [&] {
    scene::Node* ok = activity.message()->findDeep(prefabs::kMessageOk);
    ASSERT_NE(ok, nullptr);
    const scene::Vec3 at = ok->position();
    hw.tap({at.x * 100 + 240, 400 - at.y * 100});
  };
  pressOk();
  scene::Node* second = activity.message();
  ASSERT_NE(second, nullptr);
  // Only the addresses are compared, as the first window may already be destroyed.
  EXPECT_NE(second, first);
  // Closing the first window took the waiting message off the queue, so the next OK leaves no
  // window at all.
  EXPECT_EQ(activity.messagesWaiting(), 0u);
  pressOk();
  EXPECT_EQ(activity.message(), nullptr);
}

}  // namespace
