// Draws the game's menu with a toast and the leaderboard over it offscreen, saves the picture
// for a person to look at, and checks on the pixels that the overlays cover what they should.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/DesktopActivity.h"
#include "app/LocalLeaderboard.h"
#include "data/GameData.h"
#include "platform/UHttp.h"
#include "prefabs/DesktopOverlays.h"
#include "prefabs/GameScene.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/storage/Prefs.h"
#include "shell/GameControl.h"
#include "support/OfflineGame.h"
#include "support/Screenshots.h"

namespace {

int brightness(scene::OffscreenRenderer::Rgba p) {
  return (p.r + p.g + p.b) / 3;
}

// The game's own scene as the desktop host starts it, offline, with the overlays' layer over
// the game's.
class OverlayShot : public ::testing::Test {
 protected:
  OverlayShot() {
    prefabs::registerDesktopOverlays(w, prefabs::gameLayers());
    game.start();
  }

  testsupport::OfflineGame game{"overlays"};
  scene::HeadlessWorld& hw = game.hw;
  scene::World& w = hw.world();
};

TEST_F(OverlayShot, ToastAndLeaderboardOverTheMenu) {
  hw.run(1.5);  // start-up ends on the menu, and the menu comes to rest
  ASSERT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);

  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(w);
  // Points of the menu that the panel covers with no text of its own, between its columns: the
  // help button, and the logo between the first two rows.
  const scene::Vec2 underPanel{150, 565};
  const scene::Vec2 onLogo{130, 236};
  const auto shade = [&r](scene::Vec2 p) {
    return brightness(r.pixel(static_cast<int>(p.x), static_cast<int>(p.y)));
  };
  const int plain = shade(underPanel);
  const int plainLogo = shade(onLogo);

  scene::HostChannel channel(w);
  LocalLeaderboard board("");
  DesktopActivity::Hooks hooks;
  DesktopActivity activity(w, channel, board, {}, hooks);
  const std::string score("SubmitScoreAuto\0", 16);
  for (const char* s :
       {"1450", "23800", "9120", "310", "17640", "2200", "5100", "880", "12990", "640", "75"})
    activity.onEvent(score, s);
  activity.onEvent("ShowLeaderBoard", "trel");
  activity.onEvent("TostMessage", "Load Level Error,Please Open Netweb to Update...");
  hw.step();
  r.draw(w);

  const std::string path = testsupport::shotPath("desktop_overlays.png");
  ASSERT_TRUE(r.savePng(path));

  // The logo is dimmed by the backdrop and the glass.
  EXPECT_LT(shade(onLogo), plainLogo / 2);
  // The glass panel is darker than what it covers.
  EXPECT_LT(shade(underPanel), plain - 20);
  // The toast sits low on the screen on its own glass, with light text on it.
  int light = 0;
  for (int x = 60; x < 420; ++x)
    for (int y = 680; y < 750; ++y)
      if (brightness(r.pixel(x, y)) > 170) ++light;
  EXPECT_GT(light, 200);
}

TEST_F(OverlayShot, MessageWindowOverTheMenuShowsAnyText) {
  hw.run(1.5);
  ASSERT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
  scene::HostChannel channel(w);
  LocalLeaderboard board("");
  DesktopActivity activity(w, channel, board, {}, {});
  activity.onEvent("ShowWindows",
                   "Your progress cannot be saved right now: the disk is full "
                   "(/home/player/.local/share/orbelle/prefs.sqlite). You can play on: the game "
                   "keeps your progress and tries to save it again each time it saves.");
  hw.step();
  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(w);
  ASSERT_TRUE(r.savePng(testsupport::shotPath("desktop_message.png")));

  // Light text on the dark glass across the middle band, where the body's lines are; the
  // corners stay dimmed menu.
  int light = 0;
  for (int x = 80; x < 400; ++x)
    for (int y = 330; y < 470; ++y)
      if (brightness(r.pixel(x, y)) > 150) ++light;
  EXPECT_GT(light, 400);
  EXPECT_LT(brightness(r.pixel(5, 5)), 60);
}

}  // namespace
