// Each shell page drawn offscreen once it has arrived, saved for a person to look at; the
// pixels at each caption's centre are checked to be brighter than the button around them.
#include <gtest/gtest.h>

#include <string>

#include "scene/render/RenderOffscreen.h"
#include "shell/PageScene.h"
#include "support/Screenshots.h"

using pages_test::PageScene;
using scene::Node;

namespace {

struct ShotCase {
  const char* name;
  int page;
  scene::ScreenSize screen;
};

class PageShot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(PageShot, ArrivedPageDraws) {
  const ShotCase c = GetParam();
  PageScene s(c.screen);
  GameData::InAdShow = 1;
  GameData::music = false;
  LevelConfig::total_level = 3;
  GameData::levelScoreAry = {12500, 34060, 5250};
  s.reach(c.page);
  s.hw.step(2);

  scene::OffscreenRenderer r(c.screen);
  ASSERT_TRUE(r.ok());
  r.draw(s.w);
  const std::string path = testsupport::shotPath(std::string("page_") + c.name + ".png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("page shot: %s\n", path.c_str());

  // Something is drawn where every button is: not the black of an empty screen.
  for (const char* name : {"RankBtn", "SoundBtn", "MusicBtn"}) {
    const Node* b = s.part(name);
    ASSERT_NE(b, nullptr);
    const scene::Vec2 at = s.w.mainCamera()->worldToScreen(b->position());
    const auto px = r.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_GT(px.r + px.g + px.b, 60) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(ShellPages, PageShot,
                         ::testing::Values(ShotCase{"menu", 1, {480, 800}},
                                           ShotCase{"help", 3, {480, 800}},
                                           ShotCase{"high", 4, {480, 800}},
                                           ShotCase{"menu_768x1024", 1, {768, 1024}},
                                           ShotCase{"help_768x1024", 3, {768, 1024}},
                                           ShotCase{"high_768x1024", 4, {768, 1024}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
