// The moments a player judges the game's look by, drawn offscreen from the whole game: a plain
// match exploding, a level's first frame, the board's windows, the hint beside a selection and
// the help page. The pictures go to ORBELLE_SHOT_DIR for a person to look at; the pixels check
// what could go wrong unseen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "board/BoardScene.h"
#include "board/Cell.h"
#include "board/MainPage.h"
#include "scene/core/Camera.h"
#include "scene/render/RenderOffscreen.h"
#include "shell/HelpPage.h"
#include "support/Screenshots.h"

namespace {

using mainpage_test::BoardScene;

int brightness(scene::OffscreenRenderer::Rgba p) {
  return (p.r + p.g + p.b) / 3;
}

class LookShot : public BoardScene {
 protected:
  void save(const std::string& name) {
    r.draw(hw.world());
    const std::string path = testsupport::shotPath("look_" + name + ".png");
    ASSERT_TRUE(r.savePng(path));
    std::printf("%s\n", path.c_str());
  }
  // The gems of the board now exploding.
  int exploding(MainPage& page) {
    int n = 0;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        if (Cell* c = page.board.cellAt({i, j}).get(); c && c->m_destr) ++n;
    return n;
  }
  scene::OffscreenRenderer r{{480, 800}};
};

TEST_F(LookShot, APlainMatchExploding) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  hw.run(2.0);  // the level's goal has come and gone
  dragFirstMove(page->board);
  int frames = 0;
  while (exploding(*page) == 0 && frames++ < 120) hw.step(1, kFrame);
  ASSERT_GT(exploding(*page), 0);
  for (int k = 0; k < 3; ++k) {
    save("explosion_" + std::to_string(k));
    hw.step(5, kFrame);
  }
}

// The view shakes as gems explode: the rows at the screen's top and bottom edges show the
// background then, never the black beyond it.
TEST_F(LookShot, AShakeFrameAtTheEdge) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  scene::Node* camera = hw.world().mainCamera() ? &hw.world().mainCamera()->node() : nullptr;
  ASSERT_NE(camera, nullptr);
  const float rest = camera->position().y;
  dragFirstMove(page->board);
  float most = 0;
  int shaken = 0;
  for (int f = 0; f < 120; ++f) {
    hw.step(1, kFrame);
    const float off = std::fabs(camera->position().y - rest) * 100;
    if (off < 0.5f) continue;
    ++shaken;
    r.draw(hw.world());
    int black = 0;
    for (int y : {0, 1, 798, 799})
      for (int x = 0; x < 480; x += 3)
        if (brightness(r.pixel(x, y)) < 4) ++black;
    EXPECT_EQ(black, 0) << "shaken by " << off << " units";
    if (off > most) {
      most = off;
      save("shake");
    }
  }
  std::printf("largest shake: %.1f design units\n", static_cast<double>(most));
  EXPECT_GT(shaken, 0);
}

// From the tile to the board: the page slides in with its bricks bar empty, as the level
// starts, not full.
TEST_F(LookShot, TheFirstFrameOfALevel) {
  readCatalogue();
  ASSERT_NE(shown<LevelPage>(), nullptr);
  control()->LevelSelectHandle(1);
  hw.step(1, kFrame);
  save("level_first_frame");
  hw.run(0.42);
  save("level_slide_end");
  // The bar's middle row, where the page stands now.
  GameControl* c = control();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->CurGameView.get(), nullptr);
  const scene::Node* bar = c->CurGameView->findDeep("ProgressBg");
  const scene::Camera* cam = hw.world().mainCamera();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(cam, nullptr);
  const scene::Vec3 at = bar->position() - cam->node().position();
  const float half = bar->drawable()->size().x * 50;
  const int y = static_cast<int>(400 - at.y * 100);
  int onScreen = 0, lit = 0;
  for (int x = static_cast<int>(240 + at.x * 100 - half + 20);
       x < static_cast<int>(240 + at.x * 100 + half - 20); ++x) {
    if (x < 0 || x >= 480) continue;
    ++onScreen;
    if (brightness(r.pixel(x, y)) > 90) ++lit;
  }
  ASSERT_GT(onScreen, 200);
  EXPECT_EQ(lit, 0) << "of " << onScreen << " pixels of the bar";
  hw.run(0.3);
  save("level_dropping");
}

TEST_F(LookShot, TheBoardsWindows) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  hw.run(0.5);
  page->handlePaused();
  hw.run(1.0);
  save("window_pause");
  page->HandleResume("resume");
  hw.run(0.6);
  page->showNewRecord();
  hw.run(0.7);
  save("window_new_record");
  hw.run(2.5);
  page->setLevelScore(4375);
  page->onLevelCompleted();
  hw.run(1.2);
  save("window_level_complete");
}

// A selection and the hint never show together (each clears the other), so the same board is
// drawn with each in turn.
TEST_F(LookShot, TheHintBesideASelection) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  hw.run(0.5);
  const Move m = page->board.m_possible_moves.front();
  const auto p = page->board.getPointFromIndex(m.SRC);
  hw.tap({static_cast<float>(p.x), static_cast<float>(p.y)});
  hw.run(0.3);
  save("selection");
  page->handleHint();
  hw.run(0.3);
  save("hint");
}

TEST_F(LookShot, TheHelpPage) {
  hw.run(1.0);
  control()->GoToPage(GameControl::HELP_INDEX, nullptr);
  hw.run(1.0);
  ASSERT_NE(shown<HelpPage>(), nullptr);
  save("help");
}

}  // namespace
