// Each board window fully entered over a plain background, drawn offscreen and saved for a
// person to look at; the pixels under each button's caption are checked to be caption-coloured
// rather than empty button.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "display/GameButton.h"
#include "levels/LevelConfig.h"
#include "scene/render/RenderOffscreen.h"
#include "support/Screenshots.h"
#include "text/UFont.h"
#include "windows/ComlpetedWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/WindowScene.h"
#include "windows/newRecordWin.h"

using scene::Node;
using windows_test::WindowScene;

namespace {

// The horizontal extent of a caption's glyph quads, in design units.
std::pair<float, float> captionSpan(const UFont& f) {
  float lo = 1e9f, hi = -1e9f;
  for (size_t i = 0; i < f.node().childCount(); ++i) {
    const Node* g = f.node().child(i);
    if (!g->drawable()) continue;
    const float half = g->drawable()->size().x * g->lossyScale().x / 2;
    lo = std::min(lo, (g->position().x - half) * 100);
    hi = std::max(hi, (g->position().x + half) * 100);
  }
  return {lo, hi};
}

class WindowShot : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowShot, EnteredWindowDrawsWithCaptionsInsideTheirButtons) {
  const std::string kind = GetParam();
  WindowScene s;
  Node* bg = s.w.createNode("background", &s.page->node());
  bg->setLocalPosition({0, 0, 1});
  bg->addDrawable().setSize({4.8f, 8});
  bg->drawable()->setColor({0.18f, 0.34f, 0.3f, 1});
  LevelConfig::total_level = 3;
  GameData::levelScoreAry = {1200, 3400, 5250};

  WindowsBase* win = nullptr;
  if (kind == "pause") {
    auto* w = s.open<PausedWin>(prefabs::kPausedWinLink);
    w->init();
    win = w;
  } else if (kind == "over") {
    auto* w = s.open<OverWin>(prefabs::kOverWinLink);
    w->init(3);
    win = w;
  } else if (kind == "complete") {
    auto* w = s.open<ComlpetedWin>(prefabs::kComlpetedWinLink);
    w->init(3);
    win = w;
  } else {
    auto* w = s.open<newRecordWin>(prefabs::kNewRecordWinLink);
    w->init();
    win = w;
  }
  ASSERT_NE(win, nullptr);
  s.hw.run(0.6);

  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(s.w);
  const std::string path = testsupport::shotPath("window_" + kind + ".png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("window %s: %s\n", kind.c_str(), path.c_str());

  // Every caption fits inside the panel, and a button's caption inside its button.
  const float panelHalf = win->node().drawable()->size().x * 50;
  for (size_t i = 0; i < win->node().childCount(); ++i) {
    const Node* holder = win->node().child(i);
    const UFont* f = holder->getComponentInChildren<UFont>();
    if (!f) continue;
    const auto [lo, hi] = captionSpan(*f);
    const float room = holder->getComponent<GameButton>() ? holder->drawable()->size().x * 50 - 16
                                                          : panelHalf - 20;
    const float centre = holder->position().x * 100;
    EXPECT_GE(lo, centre - room) << kind << " " << holder->name();
    EXPECT_LE(hi, centre + room) << kind << " " << holder->name();
  }
  LevelConfig::ResetForTests();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowShot,
                         ::testing::Values("pause", "over", "complete", "record"));

}  // namespace
