// Draws the demo with a toast and the leaderboard over it offscreen, saves the picture for a
// person to look at, and checks on the pixels that the overlays cover what they should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/DesktopActivity.h"
#include "app/LocalLeaderboard.h"
#include "data/GameData.h"
#include "prefabs/DemoScene.h"
#include "prefabs/DesktopOverlays.h"
#include "prefabs/TextPrefabs.h"
#include "scene/Host.h"
#include "scene/RenderOffscreen.h"
#include "scene/TestDriver.h"

namespace {

int brightness(scene::OffscreenRenderer::Rgba p) {
  return (p.r + p.g + p.b) / 3;
}

TEST(OverlayShot, ToastAndLeaderboardOverTheDemo) {
  scene::HeadlessWorld hw;
  scene::World& w = hw.world();
  registerDemoScene(w);
  prefabs::registerTextPrefabs(w);
  prefabs::registerDesktopOverlays(w, {"Background", "Default", "UI"});
  w.instantiate(kDemoSceneTemplate);
  hw.run(6.5);  // the demo comes to rest

  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(w);
  // A point of the demo that the panel covers with no text: the play button, between columns.
  const scene::Vec2 underPanel{150, 565};
  const int plain = brightness(r.pixel(150, 565));
  const int plainLogo = brightness(r.pixel(240, 150));

  scene::HostChannel channel(w);
  LocalLeaderboard board("");
  DesktopActivity::Hooks hooks;
  DesktopActivity activity(w, channel, board, {}, hooks);
  const std::string score("SubmitScoreAuto\0", 16);
  for (const char* s : {"1450", "23800", "9120", "310", "17640", "2200", "5100", "880", "12990", "640", "75"}) activity.onEvent(score, s);
  activity.onEvent("ShowLeaderBoard", "trel");
  activity.onEvent("TostMessage", "Load Level Error,Please Open Netweb to Update...");
  hw.step();
  r.draw(w);

  const char* dir = std::getenv("ORBELLE_SHOT_DIR");
  const std::string path =
      (dir ? std::string(dir) + "/" : ::testing::TempDir()) + "desktop_overlays.png";
  ASSERT_TRUE(r.savePng(path));

  // The logo (above the toast, beside the title) is dimmed by the backdrop and the glass.
  EXPECT_LT(brightness(r.pixel(240, 150)), plainLogo / 2);
  // The glass panel is darker than what it covers.
  EXPECT_LT(brightness(r.pixel(static_cast<int>(underPanel.x), static_cast<int>(underPanel.y))),
            plain - 20);
  // The toast sits low on the screen on its own glass, with light text on it.
  int light = 0;
  for (int x = 60; x < 420; ++x)
    for (int y = 680; y < 750; ++y)
      if (brightness(r.pixel(x, y)) > 170) ++light;
  EXPECT_GT(light, 200);
}

}  // namespace
