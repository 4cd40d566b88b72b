// Effects die with their page mid-run; bad requests are logged and leave nothing behind;
// the two self-removal components.
#include <gtest/gtest.h>

#include "board/BoardFxScene.h"
#include "board/RemoveExplision.h"
#include "board/RemoveScript.h"
#include "support/LogCapture.h"

using boardfx_test::BoardFxScene;
using boardfx_test::colX;
using boardfx_test::rowY;

namespace {

TEST(EffectLifetime, EffectsDisposedWithTheirPageMidRun) {
  const size_t before = scene::World::liveNodes();
  {
    BoardFxScene s;
    const size_t sceneNodes = scene::World::liveNodes();
    scene::Ref<Laser> laser = BoardEffects::addLaser(s.page->node(), s.page->Laser_link,
                                                     Laser::LaserV, colX(1), rowY(0), 8);
    scene::Ref<BombExplosion> blast =
        BoardEffects::addBombatPos(s.page->node(), s.page->BombExplosion_Link, 0, 0);
    for (int k = 0; k < 3; ++k) s.page->addShaker();
    scene::Ref<FieldShaker> shaker = s.page->m_shakers[0];
    s.hw.step(5, BoardFxScene::kFrame);
    ASSERT_TRUE(laser && blast && shaker);
    const float camY = s.camera->position().y;

    s.page->node().destroy();
    s.hw.step(1, BoardFxScene::kFrame);
    EXPECT_FALSE(laser);
    EXPECT_FALSE(blast);
    EXPECT_FALSE(shaker);
    // The camera stays where the shakes left it; the controller puts it back on a page change.
    s.hw.step(30, BoardFxScene::kFrame);
    EXPECT_EQ(s.camera->position().y, camY);
    EXPECT_LT(scene::World::liveNodes(), sceneNodes);
  }
  EXPECT_EQ(scene::World::liveNodes(), before);
}

TEST(EffectLifetime, ACameraGoneMidShakeIsNotTouched) {
  BoardFxScene s;
  s.page->addShaker();
  s.hw.step(4, BoardFxScene::kFrame);
  s.camera->destroy();
  s.hw.run(0.5, BoardFxScene::kFrame);
  EXPECT_TRUE(s.page->m_shakers.empty());
}

struct BadLaser {
  const char* name;
  int type;
  int squares;
  bool badLink;
  const char* log;
};

class LaserRefused : public ::testing::TestWithParam<BadLaser> {};

TEST_P(LaserRefused, LoggedAndNothingLeft) {
  const BadLaser& c = GetParam();
  BoardFxScene s;
  LogCapture log;
  Laser* laser =
      BoardEffects::addLaser(s.page->node(), c.badLink ? "NoSuch_link" : s.page->Laser_link, c.type,
                             colX(0), rowY(0), c.squares);
  EXPECT_EQ(laser, nullptr);
  EXPECT_TRUE(log.contains(c.log)) << c.name;
  s.hw.step(1, BoardFxScene::kFrame);
  EXPECT_EQ(s.page->node().childCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaserRefused,
                         ::testing::Values(BadLaser{"TypeTwo", 2, 8, false, "bad type"},
                                           BadLaser{"TypeMinus", -1, 8, false, "bad type"},
                                           BadLaser{"NoSquares", 0, 0, false, "bad span"},
                                           BadLaser{"NoTemplate", 0, 8, true, "cannot make"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(EffectLifetime, ALaserWithoutItsSheetTemplateGoes) {
  BoardFxScene s;
  LogCapture log;
  scene::Node* n = s.w.instantiate(prefabs::kLaserLink, &s.page->node());
  ASSERT_NE(n, nullptr);
  Laser* laser = n->getComponent<Laser>();
  laser->Movie_link[Laser::LaserV] = "Missing_link";
  laser->init(Laser::LaserV, 100, 100, 3);
  EXPECT_TRUE(log.contains("no sheet"));
  EXPECT_TRUE(n->destroying());
}

TEST(EffectLifetime, MissingParentsAndTemplatesMakeNothing) {
  BoardFxScene s;
  LogCapture log;
  EXPECT_EQ(BoardEffects::addShaker(*s.page, s.page->Shaker_link, nullptr, s.page->m_shakers),
            nullptr);
  EXPECT_EQ(BoardEffects::addShaker(*s.page, "NoSuch_link", s.page->ShakerParent.get(),
                                    s.page->m_shakers),
            nullptr);
  EXPECT_EQ(BoardEffects::addBombatPos(s.page->node(), "NoSuch_link", 0, 0), nullptr);
  // A template that makes something else is taken back.
  EXPECT_EQ(BoardEffects::addBombatPos(s.page->node(), s.page->Shaker_link, 0, 0), nullptr);
  EXPECT_TRUE(s.page->m_shakers.empty());
  EXPECT_GE(log.count("BoardEffects==="), 4u);
  s.hw.step(1, BoardFxScene::kFrame);
  EXPECT_EQ(s.page->node().childCount(), 2u);
  EXPECT_EQ(s.page->ShakerParent->childCount(), 0u);
}

TEST(EffectLifetime, RemoveExplisionGoesAfterOneAndAHalfSeconds) {
  BoardFxScene s;
  scene::Node* n = s.w.createNode("flash", &s.page->node());
  n->addComponent<RemoveExplision>();
  scene::Ref<scene::Node> ref = n;
  s.hw.run(1.4, 0.02);
  EXPECT_TRUE(ref);
  s.hw.run(0.2, 0.02);
  EXPECT_FALSE(ref);
}

TEST(EffectLifetime, RemoveExplisionDiesQuietlyWithItsPage) {
  BoardFxScene s;
  scene::Node* n = s.w.createNode("flash", &s.page->node());
  n->addComponent<RemoveExplision>();
  s.hw.run(0.5, 0.02);
  s.page->node().destroy();
  s.hw.run(1.5, 0.02);
  EXPECT_EQ(s.w.routines().count(), 0u);
}

TEST(EffectLifetime, RemoveScriptDisposesByName) {
  BoardFxScene s;
  scene::Node* n = s.w.createNode("anim", &s.page->node());
  n->addComponent<RemoveScript>();
  scene::Ref<scene::Node> ref = n;
  EXPECT_EQ(n->call("Dispose"), 1);
  s.hw.step(1, BoardFxScene::kFrame);
  EXPECT_FALSE(ref);
}

}  // namespace
