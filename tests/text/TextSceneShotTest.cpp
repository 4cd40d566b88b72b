// Draws captions in both styles and numbers in both digit looks and all alignments offscreen,
// saves the picture for a person to look at, and checks the alignments on the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "effects/BaseEase.h"
#include "effects/PopScore_style.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "scene/host/TestDriver.h"
#include "scene/render/RenderOffscreen.h"
#include "support/Screenshots.h"
#include "text/GameScoreScript.h"
#include "text/UFont.h"

using scene::Node;

namespace {

constexpr scene::Color kBackground{0.08f, 0.1f, 0.22f, 1};

struct ShotScene {
  scene::HeadlessWorld hw;
  scene::World& w = hw.world();
  Node* page = w.createNode("page");

  ShotScene() {
    w.setEaseCatalog(&BaseEaseCatalog::instance());
    prefabs::registerTextPrefabs(w);
    prefabs::registerEffectPrefabs(w);
    Node* bg = w.createNode("background", page);
    bg->setLocalPosition({0, 0, 1});
    bg->addDrawable().setSize({4.8f, 8});
    bg->drawable()->setColor(kBackground);
  }

  // A holder at a design point, as a button or a title would be.
  Node* at(float x, float y) {
    Node* n = w.createNode("holder", page);
    n->setPosition(hw.designToWorld({x, y}));
    return n;
  }
  void caption(float y, int style, const char* text) {
    Node* f = w.instantiate(prefabs::kUFontLink, at(240, y));
    f->getComponent<UFont>()->init(style, text, "", 0);
  }
  void number(float x, float y, const char* look, const char* align, int wei, bool showAll,
              int value) {
    prefabs::NumberDisplayLook l;
    l.name = look;
    l.align = align;
    l.wei = wei;
    l.showAll = showAll;
    GameScoreScript* g = prefabs::makeNumberDisplay(w, *page, l);
    g->SetFlashPostion(x, y);
    g->init();
    g->setNumber(value);
  }
  // A thin marker line where a left or right number is anchored.
  void marker(float x, float y) {
    Node* n = w.createNode("marker", page);
    n->setPosition(hw.designToWorld({x, y}));
    n->addDrawable().setSize({0.01f, 0.7f});
    n->drawable()->setColor({1, 0.3f, 0.3f, 1});
  }
};

bool isBackground(scene::OffscreenRenderer::Rgba p) {
  const auto ch = [](float f) { return static_cast<int>(f * 255 + 0.5f); };
  return std::abs(p.r - ch(kBackground.r)) < 6 && std::abs(p.g - ch(kBackground.g)) < 6 &&
         std::abs(p.b - ch(kBackground.b)) < 6;
}

// Leftmost and rightmost drawn pixel in a band of rows between two x limits.
std::pair<int, int> inkSpan(const scene::OffscreenRenderer& r, int y0, int y1, int x0, int x1) {
  int lo = x1, hi = x0 - 1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!isBackground(r.pixel(x, y))) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  return {lo, hi};
}

TEST(TextSceneShot, CaptionsAndNumbersLandWhereTheirAlignmentPutsThem) {
  ShotScene s;
  s.caption(60, 0, "START");
  s.caption(120, 1, "New Record!!");
  s.caption(180, 0, "No More Move?");
  s.caption(240, 1, " Next level, 1.2");
  s.number(240, 330, "ScoreNum", "center", 6, false, 1050);
  s.number(60, 410, "ScoreNum", "left", 6, false, 123);
  s.number(420, 490, "ScoreNum", "right", 6, false, 98765);
  s.number(240, 570, "ScoreNum", "center", 4, true, 42);
  s.number(240, 650, "HighNum", "center", 6, false, 2024);
  s.number(60, 730, "HighNum", "left", 3, true, 7);
  s.number(420, 730, "HighNum", "right", 3, false, 300);
  s.marker(60, 410);
  s.marker(420, 490);
  s.marker(60, 730);
  s.marker(420, 730);
  // A points pop-up, grown in and about to rise.
  auto* pop = s.w.instantiate(prefabs::kPopScoreLink, s.page)->getComponent<PopScore_style>();
  pop->SetFlashPostion(400, 590);
  pop->init(120);
  s.hw.run(0.35);

  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(s.w);
  const std::string path = testsupport::shotPath("text_scene.png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("text scene: %s\n", path.c_str());

  // A left number starts at its anchor (the marker is 1 px wide) and a right one ends there.
  const auto left = inkSpan(r, 395, 425, 63, 480);
  EXPECT_GE(left.first, 63);
  EXPECT_LT(left.first, 63 + 20);
  const auto right = inkSpan(r, 475, 505, 0, 418);
  EXPECT_LE(right.second, 418);
  EXPECT_GT(right.second, 418 - 20);
  // A centred number and a caption are balanced about the middle within a glyph's slack.
  const auto centred = inkSpan(r, 310, 350, 0, 480);
  EXPECT_NEAR((centred.first + centred.second) / 2.0, 240, 8);
  const auto start = inkSpan(r, 45, 75, 0, 480);
  EXPECT_GT(start.second - start.first, 60);
  EXPECT_NEAR((start.first + start.second) / 2.0, 240, 16);
  // Nothing drawn between the rows.
  EXPECT_EQ(inkSpan(r, 270, 290, 0, 480).second, -1);
}

}  // namespace
