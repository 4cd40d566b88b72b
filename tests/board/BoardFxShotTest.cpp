// A row laser, a column laser and a bomb blast over gems on bricks, drawn offscreen and saved
// for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/BoardFxScene.h"
#include "scene/render/RenderOffscreen.h"
#include "support/Screenshots.h"

using boardfx_test::BoardFxScene;
using boardfx_test::colX;
using boardfx_test::rowY;

namespace {

int distance(scene::OffscreenRenderer::Rgba a, scene::OffscreenRenderer::Rgba b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(BoardFxShot, LasersAndABlastOverGems) {
  BoardFxScene s;
  scene::Node* bg = s.w.createNode("background", s.field);
  bg->setLocalPosition({0, 0, 1});
  bg->addDrawable().setSize({4.8f, 8});
  bg->drawable()->setColor({0.12f, 0.1f, 0.22f, 1});
  bg->drawable()->setOrderInLayer(-1);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      scene::Node* b =
          s.w.instantiate(prefabs::kBackLookLinks[static_cast<size_t>((i * 3 + j) % 3)], s.field);
      ASSERT_NE(b, nullptr);
      b->setPosition({(colX(j) - 240) / 100, (400 - rowY(i)) / 100, 0});
      if (i != 3 && !(i == 6 && j == 1)) {
        ASSERT_NE(s.gem((i * 5 + j * 3) % 7 + 1, colX(j), rowY(i)), nullptr);
      }
    }

  ASSERT_NE(BoardEffects::addLaser(s.page->node(), s.page->Laser_link, Laser::LaserH, colX(0),
                                   rowY(3), 8),
            nullptr);
  ASSERT_NE(BoardEffects::addLaser(s.page->node(), s.page->Laser_link, Laser::LaserV, colX(5),
                                   rowY(0), 8),
            nullptr);
  const scene::Vec3 at = s.hw.designToWorld({colX(1), rowY(6)});
  ASSERT_NE(BoardEffects::addBombatPos(s.page->node(), s.page->BombExplosion_Link, at.x, at.y),
            nullptr);
  s.hw.step(12, BoardFxScene::kFrame);

  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(s.w);
  const std::string path = testsupport::shotPath("boardfx_lasers_blast.png");
  ASSERT_TRUE(r.savePng(path));
  std::printf("board effects picture: %s\n", path.c_str());

  // The empty row under the beam differs from an empty brick elsewhere; so does the blast.
  const auto brick = r.pixel(static_cast<int>(colX(3)) + 20, static_cast<int>(rowY(7)) + 20);
  EXPECT_GT(distance(r.pixel(static_cast<int>(colX(2)), static_cast<int>(rowY(3))), brick), 40);
  EXPECT_GT(distance(r.pixel(static_cast<int>(colX(1)), static_cast<int>(rowY(6))), brick), 40);
}

}  // namespace
