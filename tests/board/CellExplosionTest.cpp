// Explosions and bonus conversion stepped tick by tick, and gems disposed mid-animation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/GemScene.h"
#include "board/destrScript.h"
#include "board/digit.h"
#include "board/twirlAnim.h"
#include "support/LogCapture.h"

using gems_test::clipOf;
using gems_test::GemScene;
using gems_test::texOf;

namespace {

TEST(CellExplosion, DelayThenTenSheetFramesThenOneReport) {
  GemScene s;
  Cell* c = s.gem(4, 211, 372);
  scene::Ref<scene::Node> look = c->m_view;
  c->detonate(3);
  s.tick(c);
  s.tick(c);
  EXPECT_TRUE(c->m_view);
  EXPECT_FALSE(c->m_destr);
  EXPECT_TRUE(s.page->calls.empty());

  s.tick(c);  // the explosion starts
  EXPECT_FALSE(c->m_view);
  ASSERT_TRUE(c->m_destr);
  const destrScript& d = *c->m_destr;
  EXPECT_EQ(d.node().parent(), &c->node());
  EXPECT_EQ(d.node().localPosition(), (scene::Vec3{0, 0, 0}));
  EXPECT_EQ(d.node().drawable()->sortingLayer(), "Effect");
  // The burst of the gem's own colour (4, yellow).
  EXPECT_EQ(texOf(&d.node()), "art/effects/gem_explosion_4.png");
  EXPECT_EQ(d.node().drawable()->textureScale().x, 0.2f);
  EXPECT_EQ(d.node().drawable()->textureScale().y, 0.5f);
  EXPECT_EQ(s.page->calls, std::vector<std::string>{"addShaker"});
  EXPECT_TRUE(s.audio->plays.empty());  // an ordinary gem is silent; the board plays the wave

  scene::Ref<destrScript> sheet = c->m_destr;
  for (int step = 1; step <= 10; ++step) {
    s.tick(c);
    if (step < 10) {
      ASSERT_TRUE(sheet) << step;
      EXPECT_EQ(sheet->currentFrame, step);
      const scene::Vec2 o = sheet->node().drawable()->textureOffset();
      EXPECT_FLOAT_EQ(o.x, static_cast<float>((step - 1) % 5) * 0.2f) << step;
      EXPECT_FLOAT_EQ(o.y, static_cast<float>((step - 1) / 5) * 0.5f) << step;
      EXPECT_EQ(s.page->count("cellDetonationHandler"), 0u) << step;
    }
  }
  EXPECT_EQ(s.page->calls, (std::vector<std::string>{"addShaker", "cellDetonationHandler"}));
  EXPECT_FALSE(c->m_destr);
  EXPECT_FALSE(c->m_detonated);
  EXPECT_EQ(c->m_detonation_delay, 0);
  s.hw.step();
  EXPECT_FALSE(sheet);
  EXPECT_FALSE(look);
  for (int t = 0; t < 5; ++t) s.tick(c);
  EXPECT_EQ(s.page->calls.size(), 2u);
}

TEST(CellExplosion, TheDelayCountsTicks) {
  for (int delay : {1, 2, 3, 6}) {
    GemScene s;
    Cell* c = s.gem(1);
    c->detonate(delay);
    for (int t = 1; t < delay; ++t) {
      s.tick(c);
      EXPECT_TRUE(c->m_view) << delay << " tick " << t;
    }
    s.tick(c);
    EXPECT_FALSE(c->m_view) << delay;
    EXPECT_TRUE(c->m_destr) << delay;
  }
}

TEST(CellExplosion, SheetFramesAreAtLeastTheirSpeedApartAtAnyFrameRate) {
  GemScene s;
  Cell* c = s.gem(2);
  c->detonate(1);
  s.tick(c);
  ASSERT_TRUE(c->m_destr);
  scene::Ref<destrScript> sheet = c->m_destr;
  std::vector<double> fired;
  int ticks = 0;
  while (s.page->count("cellDetonationHandler") == 0 && ticks < 200) {
    const int before = sheet ? sheet->currentFrame : -1;
    s.hw.step(1, 0.007);
    c->enterFrame();
    ++ticks;
    if (!sheet || sheet->currentFrame != before) fired.push_back(s.w.time());
  }
  ASSERT_EQ(fired.size(), 10u);
  for (size_t i = 1; i < fired.size(); ++i) EXPECT_GE(fired[i] - fired[i - 1], 0.0199) << i;
}

struct BombCase {
  int type;
  int clip;  // 0: silent
  bool blast;
};

class CellBombExplosion : public ::testing::TestWithParam<BombCase> {};

TEST_P(CellBombExplosion, SoundAndBlastByKind) {
  const BombCase k = GetParam();
  GemScene s;
  Cell* c = s.gem(k.type, 153, 256);
  c->detonate(1);
  s.tick(c);
  if (k.clip) {
    ASSERT_EQ(s.audio->plays.size(), 1u);
    EXPECT_EQ(s.audio->plays[0].clip, clipOf(k.clip));
    EXPECT_EQ(s.audio->plays[0].volume, 1.0f);
  } else {
    EXPECT_TRUE(s.audio->plays.empty());
  }
  EXPECT_EQ(s.page->count("addBombatPos"), k.blast ? 1u : 0u);
  EXPECT_EQ(s.page->count("addShaker"), 1u);
  if (k.blast) {
    ASSERT_EQ(s.page->blasts.size(), 1u);
    EXPECT_FLOAT_EQ(s.page->blasts[0].x, (153.0f - 240.0f) / 100);
    EXPECT_FLOAT_EQ(s.page->blasts[0].y, (400.0f - 256.0f) / 100);
  }
  EXPECT_FALSE(c->m_twirl);
  EXPECT_FALSE(c->m_view);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CellBombExplosion,
                         ::testing::Values(BombCase{21, GameConfig::BombClip, true},
                                           BombCase{22, GameConfig::Bomb2XClip, false},
                                           BombCase{23, GameConfig::Bomb4XClip, false},
                                           BombCase{5, 0, false}, BombCase{15, 0, false}));

TEST(CellExplosion, AColourBombLosesItsRings) {
  GemScene s;
  Cell* c = s.gem(13);
  scene::Ref<scene::Node> layer = c->m_twirl->AnimObj0;
  c->detonate(1);
  s.tick(c);
  EXPECT_FALSE(c->m_twirl);
  s.hw.step();
  EXPECT_FALSE(layer);
}

// --- Bonus conversion --------------------------------------------------------------------------

struct SurviveCase {
  int newType;
  const char* texture;
  bool glow;
};

class CellSurvive : public ::testing::TestWithParam<SurviveCase> {};

TEST_P(CellSurvive, TheGemExplodesAndStaysAsItsBonus) {
  const SurviveCase k = GetParam();
  GemScene s;
  Cell* c = s.gem(3, 95, 314);
  scene::Ref<scene::Node> oldLook = c->m_view;
  c->survive(k.newType);
  c->detonate(2);
  s.tick(c);
  EXPECT_EQ(c->getType(), 3);
  s.tick(c);  // explodes: the bonus look shows under the explosion
  EXPECT_EQ(c->getType(), k.newType);
  EXPECT_EQ(texOf(c->m_view.get()), k.texture);
  EXPECT_EQ(static_cast<bool>(c->m_digit), k.glow);
  EXPECT_FALSE(c->AnimFront);
  EXPECT_TRUE(c->m_destr);
  EXPECT_EQ(c->m_move_step, 9);
  s.hw.step();
  EXPECT_FALSE(oldLook);
  int looks = 0;
  for (size_t i = 0; i < c->node().childCount(); ++i)
    looks += c->node().child(i)->name() == "m_view" ? 1 : 0;
  EXPECT_EQ(looks, 1);

  for (int t = 0; t < 10; ++t) s.tick(c);
  EXPECT_EQ(s.page->count("cellDetonationHandler"), 1u);
  EXPECT_FALSE(c->m_destr);
  EXPECT_EQ(texOf(c->m_view.get()), k.texture);
  EXPECT_EQ(static_cast<bool>(c->m_digit), k.glow);
  if (k.glow) {
    const float a = c->m_digit->_a;
    s.tick(c);
    EXPECT_NE(c->m_digit->_a, a);  // the overlay pulses
  }
  c->resetSurvive();  // as the board does once the wave is removed
  EXPECT_EQ(c->getType(), k.newType);
  EXPECT_TRUE(c->isBonus());
}

INSTANTIATE_TEST_SUITE_P(
    Bonuses, CellSurvive,
    ::testing::Values(SurviveCase{GameConfig::BOMB, "art/gems/bomb.png", true},
                      SurviveCase{GameConfig::BOMB_2X, "art/gems/bomb_2x.png", false},
                      SurviveCase{GameConfig::BOMB_4X, "art/gems/bomb_4x.png", false}));

// --- Disposal mid-animation --------------------------------------------------------------------

enum class Phase { Swap, Return, Fall, Delay, Exploding, Selected };

class CellDispose : public ::testing::TestWithParam<Phase> {};

TEST_P(CellDispose, ADisposedGemStopsAtOnceReportsNothingAndLeavesNoNode) {
  GemScene s;
  const size_t before = scene::World::liveNodes();
  Cell* c = s.gem(21, 200, 200);
  c->select();
  switch (GetParam()) {
    case Phase::Swap:
      c->move(GameConfig::LEFT, false);
      break;
    case Phase::Return:
      c->move(GameConfig::UP, true);
      break;
    case Phase::Fall:
      c->fall(232, 1);
      break;
    case Phase::Delay:
      c->detonate(4);
      break;
    case Phase::Exploding:
      c->detonate(1);
      break;
    case Phase::Selected:
      break;
  }
  for (int t = 0; t < 3; ++t) s.tick(c);
  s.page->calls.clear();
  scene::Ref<Cell> handle = c;
  const float x = c->x(), y = c->y();
  c->Dispose();
  EXPECT_FALSE(c->Game);
  EXPECT_FALSE(c->m_selector);
  // The board may still step it in the same tick: it does nothing.
  c->enterFrame();
  EXPECT_FLOAT_EQ(c->x(), x);
  EXPECT_FLOAT_EQ(c->y(), y);
  for (int t = 0; t < 20; ++t) s.tick(handle);
  EXPECT_FALSE(handle);
  EXPECT_TRUE(s.page->calls.empty());
  EXPECT_EQ(scene::World::liveNodes(), before);
}

INSTANTIATE_TEST_SUITE_P(Phases, CellDispose,
                         ::testing::Values(Phase::Swap, Phase::Return, Phase::Fall, Phase::Delay,
                                           Phase::Exploding, Phase::Selected));

TEST(CellDisposeMore, TheBoardMayDisposeTheGemFromItsDetonationReport) {
  GemScene s;
  const size_t before = scene::World::liveNodes();
  Cell* c = s.gem(22);
  s.page->disposeOnDetonation = c;
  scene::Ref<Cell> handle = c;
  c->detonate(1);
  for (int t = 0; t < 11; ++t) s.tick(c);
  EXPECT_EQ(s.page->count("cellDetonationHandler"), 1u);
  s.hw.step();
  EXPECT_FALSE(handle);
  EXPECT_EQ(scene::World::liveNodes(), before);
}

TEST(CellDisposeMore, ABombLetGoFromItsBlastReportGoesNoFurther) {
  GemScene s;
  const size_t before = scene::World::liveNodes();
  Cell* c = s.gem(21);
  s.page->disposeOnBlast = c;
  scene::Ref<Cell> handle = c;
  c->survive(GameConfig::BOMB_4X);
  c->detonate(1);
  s.tick(c);
  EXPECT_EQ(s.page->calls, std::vector<std::string>{"addBombatPos"});
  EXPECT_FALSE(c->m_view);
  EXPECT_EQ(c->getType(), GameConfig::BOMB);
  s.tick(handle);
  EXPECT_FALSE(handle);
  EXPECT_EQ(scene::World::liveNodes(), before);
}

TEST(CellDisposeMore, AGemWhoseBoardIsGoneFinishesQuietly) {
  GemScene s;
  scene::Node* loose = s.w.createNode("loose");
  scene::Node* n = s.w.instantiate(prefabs::kCellLink, loose);
  Cell* c = n->getComponent<Cell>();
  c->Game = s.page;
  c->init(21, 100, 100);
  c->detonate(1);
  c->hint();
  s.page->node().destroy();
  s.hw.step();
  ASSERT_FALSE(c->Game);
  LogCapture log;
  for (int t = 0; t < 12; ++t) s.tick(c);
  c->dehint();
  c->fall(58, 0);
  for (int t = 0; t < 5; ++t) s.tick(c);
  EXPECT_FALSE(c->m_detonated);
  EXPECT_FALSE(c->m_falled);
  EXPECT_FLOAT_EQ(c->y(), 158);
}

}  // namespace

namespace {

// Each gem bursts in its own colour, a colour bomb in its colour's, a bonus gem in the bonus
// burst.
TEST(CellExplosion, TheBurstIsTheExplodingGemsOwn) {
  const struct {
    int type;
    const char* sheet;
  } cases[] = {{1, "art/effects/gem_explosion_1.png"},
               {7, "art/effects/gem_explosion_7.png"},
               {13, "art/effects/gem_explosion_3.png"},
               {21, "art/effects/gem_explosion.png"},
               {23, "art/effects/gem_explosion.png"}};
  for (const auto& k : cases) {
    GemScene s;
    Cell* c = s.gem(k.type, 211, 372);
    c->detonate(1);
    s.tick(c);
    ASSERT_TRUE(c->m_destr) << k.type;
    EXPECT_EQ(texOf(&c->m_destr->node()), k.sheet) << k.type;
  }
}

}  // namespace
