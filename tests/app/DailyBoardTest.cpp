// The desktop's daily board: a result the server refuses shows its reason and keeps the local
// result and best; offline, the leaderboard shows the player's own result and says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DailyBoard.h"
#include "app/DesktopActivity.h"
#include "app/LocalLeaderboard.h"
#include "data/DailyChallenge.h"
#include "data/GameData.h"
#include "platform/UHttp.h"
#include "prefabs/DesktopOverlays.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"
#include "server/ServerTestSupport.h"
#include "support/GameGlobals.h"

namespace {

// The letters of every caption under a node (each glyph object is named after its letter, in
// capitals; spaces have none), one string per caption.
void captions(const scene::Node& n, std::vector<std::string>& out) {
  if (n.destroying()) return;
  if (n.name() == "UFont_obj") {
    std::string s;
    for (size_t i = 0; i < n.childCount(); ++i)
      if (const scene::Node* g = n.child(i); g && !g->destroying()) s += g->name();
    out.push_back(s);
    return;
  }
  for (size_t i = 0; i < n.childCount(); ++i)
    if (const scene::Node* c = n.child(i)) captions(*c, out);
}

bool hasCaption(const scene::Node& n, const std::string& text) {
  std::vector<std::string> all;
  captions(n, all);
  std::string seen;
  for (const std::string& c : all) {
    if (c == text) return true;
    seen += "[" + c + "]";
  }
  ADD_FAILURE() << "no caption \"" << text << "\" among " << seen;
  return false;
}

class DailyBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::resetGameGlobals();
    GameData::SetPreferenceStore(&prefs);
    GameData::Phone_UUID = "device-under-test";
    scene::World& w = hw.world();
    prefabs::registerTextPrefabs(w);
    prefabs::registerDesktopOverlays(w, {"Background", "Default", "UI"});
    scene::Node* cam = w.createNode("Main Camera");
    cam->setLocalPosition({0, 0, -10});
    auto* camera = cam->addComponent<scene::Camera>();
    camera->setOrthographicSize(4);
    camera->setAspect(0.6f);
    w.setMainCamera(camera);
    scene::WebLimits limits;
    limits.lockstep = true;
    platform::setWebLimits(w, limits);
  }
  void TearDown() override { testsupport::resetGameGlobals(); }

  // Frames until the board has its answers.
  void settle(DailyBoard& b) {
    for (int i = 0; i < 50; ++i) {
      hw.step();
      b.afterFrame();
      if (!b.busy()) return;
    }
  }
  // Today's game finished with `score`, kept as the game keeps it.
  void finished(const std::string& day, int score, int best) {
    daily::Record r;
    r.day = day;
    r.state = daily::State::Finished;
    r.score = score;
    r.best = best;
    daily::save(r);
  }

  scene::HeadlessWorld hw;
  scene::HostChannel channel{hw.world()};
  scene::MemoryPreferences prefs;
  server_test::TempDir dir;
  LocalLeaderboard local{(dir.path() / "leaderboard.json").string()};
  DesktopActivity activity{hw.world(), channel, local, {}, DesktopActivity::Hooks{}};
};

TEST_F(DailyBoardTest, ARefusedResultShowsTheServersReasonAndKeepsTheLocalBest) {
  server_test::RunningServer server;
  ASSERT_TRUE(server.ok());
  DailyBoard board(
      hw.world(), activity,
      {"http://127.0.0.1:" + std::to_string(server.syncPort()) + "/daily", dir.path().string()});
  // A game of a day long gone: the server refuses it before any replay.
  const std::string day = "2001-02-03";
  finished(day, 420, 900);
  board.submit(day, 420,
               "orbelle-recording 1\nversion 0.1.0\ndaily 2001-02-03\nstart 2\nseed 1\nscreen "
               "480x800\nfps 60\nclock 2001-02-03 10:00:00 6\n10 end 0123456789abcdef score 420\n");
  settle(board);
  const daily::Record r = daily::load();
  EXPECT_EQ(r.state, daily::State::Refused);
  EXPECT_NE(r.reason.find("another day"), std::string::npos) << r.reason;
  EXPECT_EQ(r.score, 420);
  EXPECT_EQ(r.best, 900);
  ASSERT_NE(activity.message(), nullptr) << "the reason is on screen";
}

TEST_F(DailyBoardTest, OfflineTheBoardShowsTheOwnResultAndSaysItIsOffline) {
  // Nothing listens on port 9.
  DailyBoard board(hw.world(), activity, {"http://127.0.0.1:9/daily", dir.path().string()});
  const std::string day = "2027-01-03";
  finished(day, 1234, 1234);
  board.show(day);
  settle(board);
  scene::Node* w = board.window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(hasCaption(*w, "THEBOARDISOFFLINE")) << "offline line";
  EXPECT_TRUE(hasCaption(*w, "1234")) << "the player's own result";
  EXPECT_TRUE(hasCaption(*w, "DAILY3JAN2027"));
  EXPECT_EQ(daily::load().state, daily::State::Finished) << "it goes again next time";
}

}  // namespace
