// A gem's look by type, its selector ring for selection and hints, and the colour-bomb rings.
#include <gtest/gtest.h>

#include "board/Back.h"

#include <cmath>

#include "board/BoardModel.h"
#include "board/GemScene.h"
#include "board/digit.h"
#include "board/twirlAnim.h"
#include "effects/BaseBg.h"
#include "support/LogCapture.h"

using gems_test::GemScene;
using gems_test::texOf;

static_assert(GemHandle<scene::Ref<Cell>>, "the board's grids hold weak handles to gems");

namespace {

struct LookCase {
  int type;
  const char* texture;
  bool rings;
  bool glow;
  int moveStep;
};

class CellLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(CellLook, TypeChoosesLookRingsAndGlow) {
  const LookCase k = GetParam();
  GemScene s;
  Cell* c = s.gem(k.type, 95, 198);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getType(), k.type);
  EXPECT_EQ(texOf(c->m_view.get()), k.texture);
  ASSERT_TRUE(c->m_view);
  EXPECT_EQ(c->m_view->parent(), &c->node());
  EXPECT_EQ(c->m_view->localPosition(), (scene::Vec3{0, 0, 0}));
  EXPECT_EQ(c->m_view->drawable()->size().x * 100, 58.0f);
  EXPECT_EQ(static_cast<bool>(c->m_twirl), k.rings);
  if (k.rings) {
    const twirlAnim& t = *c->m_twirl;
    EXPECT_EQ(texOf(t.AnimObj0.get()), "art/gems/twirl_0.png");
    EXPECT_EQ(texOf(t.AnimObj1.get()), "art/gems/twirl_1.png");
    EXPECT_EQ(texOf(t.AnimObj2.get()), "art/gems/twirl_2.png");
    EXPECT_TRUE(t.isRunning());
  }
  EXPECT_EQ(static_cast<bool>(c->m_digit), k.glow);
  if (k.glow) {
    EXPECT_EQ(texOf(&c->m_digit->node()), "art/gems/bomb_glow.png");
  }
  EXPECT_EQ(c->m_move_step, k.moveStep);
  EXPECT_EQ(c->m_cell_size, 58);
  EXPECT_EQ(c->m_fall_step, 15.0f);
  EXPECT_EQ(c->m_start_fall_step, 15.0f);
  EXPECT_EQ(c->m_fall_accel, 2.0f);
  // Placed at the design point: engine units from the screen centre, y up.
  EXPECT_FLOAT_EQ(c->node().position().x, (95.0f - 240.0f) / 100);
  EXPECT_FLOAT_EQ(c->node().position().y, (400.0f - 198.0f) / 100);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, CellLook,
                         ::testing::Values(LookCase{1, "art/gems/gem_1.png", false, false, 9},
                                           LookCase{2, "art/gems/gem_2.png", false, false, 9},
                                           LookCase{3, "art/gems/gem_3.png", false, false, 9},
                                           LookCase{4, "art/gems/gem_4.png", false, false, 9},
                                           LookCase{5, "art/gems/gem_5.png", false, false, 9},
                                           LookCase{6, "art/gems/gem_6.png", false, false, 9},
                                           LookCase{7, "art/gems/gem_7.png", false, false, 9},
                                           LookCase{11, "art/gems/gem_1.png", true, false, 9},
                                           LookCase{14, "art/gems/gem_4.png", true, false, 9},
                                           LookCase{17, "art/gems/gem_7.png", true, false, 9},
                                           LookCase{21, "art/gems/bomb.png", false, true, 9},
                                           LookCase{22, "art/gems/bomb_2x.png", false, false, 9},
                                           LookCase{23, "art/gems/bomb_4x.png", false, false, 9}));

TEST(CellLookErrors, ACodeThatIsNoGemGetsNoLookAndALogLine) {
  for (int type : {-1, 0, 8, 10, 18, 20, 24}) {
    GemScene s;
    LogCapture log;
    Cell* c = s.gem(type);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->m_view) << type;
    EXPECT_TRUE(log.contains("no look for type")) << type;
    c->SetView(10);
    c->SetView(-1);
    EXPECT_FALSE(c->m_view);
    EXPECT_EQ(log.count("SetView bad index"), 2u);
  }
}

TEST(CellLookErrors, MissingTemplatesAreLoggedAndSkipped) {
  GemScene s;
  LogCapture log;
  scene::Node* n = s.w.createNode("bare", s.field);
  Cell* c = n->addComponent<Cell>();
  c->Game = s.page;
  c->init(11, 100, 100);  // no looks, no rings
  c->select();
  c->init(21, 100, 100);  // no glow
  EXPECT_FALSE(c->m_view);
  EXPECT_FALSE(c->m_twirl);
  EXPECT_FALSE(c->m_selector);
  EXPECT_FALSE(c->m_digit);
  EXPECT_TRUE(c->m_selected);
  EXPECT_TRUE(log.contains("no template"));
}

TEST(CellLook, SettingALineOrCrossLookDropsTheFrontAnimation) {
  GemScene s;
  s.w.registerTemplate("FrontLook_link", [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("m_view", &p);
    w.createNode("AnimFront", n);
    return n;
  });
  Cell* c = s.gem(3);
  c->Cell_link[2] = "FrontLook_link";
  c->Cell_link[Cell::VIEW_BOMB_2X] = "FrontLook_link";
  c->SetView(2);
  ASSERT_TRUE(c->AnimFront);
  scene::Ref<scene::Node> front = c->AnimFront;
  c->SetViewAnim(2);
  EXPECT_FALSE(c->AnimFront);
  s.hw.step();
  EXPECT_FALSE(front);
  EXPECT_TRUE(c->m_view);

  c->init(22, 100, 100);  // init itself drops it for a line bomb
  EXPECT_FALSE(c->AnimFront);
  EXPECT_TRUE(c->m_view);
}

// --- Selection and hint ------------------------------------------------------------------------

TEST(CellSelection, SelectShowsOnePulsingRingAndASecondSelectRemovesIt) {
  GemScene s;
  Cell* c = s.gem(2);
  c->select();
  ASSERT_TRUE(c->m_selector);
  EXPECT_TRUE(c->isSelected());
  scene::Ref<BaseBg> ring = c->m_selector;
  EXPECT_EQ(texOf(&ring->node()), "art/gems/selector.png");
  EXPECT_EQ(ring->node().parent(), &c->node());
  EXPECT_TRUE(ring->isAnim);
  EXPECT_EQ(ring->Anim_Type, 3);
  // It pulses: the scale leaves 1 within a few frames.
  s.hw.step(8, GemScene::kTick);
  EXPECT_NE(ring->node().localScale().x, 1.0f);

  c->select();
  EXPECT_FALSE(c->isSelected());
  EXPECT_FALSE(c->m_selector);
  s.hw.step();
  EXPECT_FALSE(ring);
  EXPECT_EQ(c->node().findDeep("m_selector"), nullptr);
}

TEST(CellSelection, HintAndSelectionShareTheRing) {
  GemScene s;
  Cell* c = s.gem(4);
  c->hint();
  ASSERT_TRUE(c->m_selector);
  scene::Ref<BaseBg> ring = c->m_selector;
  c->hint();  // already hinted: nothing
  c->select();
  EXPECT_TRUE(ring.sameAs(c->m_selector.get()));
  s.hw.step();
  size_t rings = 0;
  for (size_t i = 0; i < c->node().childCount(); ++i)
    rings += c->node().child(i)->name() == "m_selector" ? 1u : 0u;
  EXPECT_EQ(rings, 1u);

  // Deselecting removes the ring although the hint flag stays.
  c->deselect();
  EXPECT_FALSE(c->m_selector);
  EXPECT_TRUE(c->m_hinted);
  EXPECT_TRUE(s.page->calls.empty());
  c->dehint();
  EXPECT_FALSE(c->m_hinted);
  EXPECT_EQ(s.page->calls, std::vector<std::string>{"resetHint"});
  c->dehint();  // not hinted: nothing, no second report
  c->deselect();
  EXPECT_EQ(s.page->count("resetHint"), 1u);
}

TEST(CellSelection, DehintRemovesTheRingOfAnUnselectedGem) {
  GemScene s;
  Cell* c = s.gem(4);
  c->hint();
  c->dehint();
  EXPECT_FALSE(c->m_selector);
  EXPECT_FALSE(c->m_hinted);
}

TEST(CellSelection, PauseSelectionStopsThePulseButKeepsTheRing) {
  GemScene s;
  Cell* c = s.gem(5);
  c->select();
  s.hw.step(6, GemScene::kTick);
  c->pauseSelection();
  ASSERT_TRUE(c->m_selector);
  EXPECT_FALSE(c->m_selector->isAnim);
  EXPECT_FALSE(c->m_selector->isRunning());
  const float scale = c->m_selector->node().localScale().x;
  EXPECT_EQ(scale, 1.0f);  // back to its own size
  s.hw.step(10, GemScene::kTick);
  EXPECT_EQ(c->m_selector->node().localScale().x, scale);
  EXPECT_TRUE(c->m_selector->visible());
}

// The board model's hint reaches the gems through its weak handles and comes back once.
TEST(CellSelection, TheBoardModelHintsAndClearsGemsByHandle) {
  GemScene s;
  using Board = BoardModel<scene::Ref<Cell>, scene::Ref<Back>>;
  Board m;
  Board::initArys(m.m_cells, m.m_rows_number, m.m_cols_number);
  Cell* a = s.gem(1);
  Cell* b = s.gem(2);
  m.m_first_hint_cell = a;
  m.m_second_hint_cell = b;
  a->hint();
  b->hint();
  m.services.frameClock = [&] { return s.w.time(); };
  m.resetHint();
  EXPECT_FALSE(a->m_hinted);
  EXPECT_FALSE(b->m_hinted);
  EXPECT_FALSE(a->m_selector);
  EXPECT_EQ(s.page->count("resetHint"), 2u);
}

// --- Colour-bomb rings -------------------------------------------------------------------------

TEST(CellTwirl, DoHandleTurnsEachRingAtItsRateAndFoldsPastAFullTurn) {
  GemScene s;
  Cell* c = s.gem(12);
  ASSERT_TRUE(c->m_twirl);
  twirlAnim& t = *c->m_twirl;
  t.RemoveEnterFrame();  // driven by hand here
  const int rates[3] = {9, 7, 5};
  int expect[3] = {0, 0, 0};
  for (int call = 1; call <= 80; ++call) {
    t.DoHandle();
    for (int k = 0; k < 3; ++k) {
      expect[k] += rates[k];
      if (expect[k] > 360) expect[k] -= 360;
    }
  }
  EXPECT_EQ(t.angle0, expect[0]);
  EXPECT_EQ(t.angle1, expect[1]);
  EXPECT_EQ(t.angle2, expect[2]);
  EXPECT_EQ(t.AnimObj0->localRotation(), static_cast<float>(expect[0]));
  EXPECT_EQ(t.AnimObj1->localRotation(), static_cast<float>(expect[1]));
  EXPECT_EQ(t.AnimObj2->localRotation(), static_cast<float>(expect[2]));
  // 40 calls of 9 make exactly a full turn, which stays 360.
  twirlAnim& u = *s.gem(13)->m_twirl;
  u.RemoveEnterFrame();
  for (int call = 0; call < 40; ++call) u.DoHandle();
  EXPECT_EQ(u.angle0, 360);
}

TEST(CellTwirl, RingsTurnOnTheirOwnHandlerAtTheDefaultInterval) {
  GemScene s;
  Cell* c = s.gem(15);
  ASSERT_TRUE(c->m_twirl);
  EXPECT_EQ(c->m_twirl->UpdateHandle, "DoHandle");
  EXPECT_FLOAT_EQ(c->m_twirl->DalayTime, 0.018f);
  // Frames of 0.01 s: a call at most every other frame (the first frame only starts the clock).
  s.hw.step(1, 0.01);
  const int first = c->m_twirl->angle0;
  s.hw.step(20, 0.01);
  const int turned = c->m_twirl->angle0 - first;
  EXPECT_GT(turned, 0);
  EXPECT_LE(turned, 9 * 10);
  EXPECT_EQ(turned % 9, 0);
  EXPECT_EQ(c->m_twirl->AnimObj1->localRotation(), static_cast<float>(c->m_twirl->angle1));
}

TEST(CellTwirl, DisposingTheRingsStopsThemAndFreesTheirLayers) {
  GemScene s;
  Cell* c = s.gem(16);
  scene::Ref<scene::Node> layer = c->m_twirl->AnimObj2;
  c->m_twirl->Dispose();
  s.hw.step(3, GemScene::kTick);
  EXPECT_FALSE(c->m_twirl);
  EXPECT_FALSE(layer);
}

// --- The bomb's glow ---------------------------------------------------------------------------

TEST(CellGlow, TheGlowFadesOutAndBackIn) {
  GemScene s;
  Cell* c = s.gem(21);
  ASSERT_TRUE(c->m_digit);
  digit& d = *c->m_digit;
  float expectA = 1, rate = -0.04f;
  float lowest = 1;
  for (int k = 0; k < 60; ++k) {
    s.tick(c);
    expectA += rate;
    if (expectA < 0) rate = 0.04f;
    if (expectA > 1) rate = -0.04f;
    ASSERT_FLOAT_EQ(d._a, expectA) << k;
    const float drawn = d.node().drawable()->materialColor().a;
    EXPECT_GE(drawn, 0.0f);
    EXPECT_LE(drawn, 1.0f);
    lowest = std::min(lowest, d._a);
  }
  EXPECT_LT(lowest, 0.05f);
  EXPECT_GT(d._a, 0.5f);  // on its way back up
}

TEST(CellGlow, APausedBombsGlowHolds) {
  GemScene s;
  Cell* c = s.gem(21);
  s.tick(c);
  c->pause();
  const float a = c->m_digit->_a;
  for (int k = 0; k < 5; ++k) s.tick(c);
  EXPECT_EQ(c->m_digit->_a, a);
  c->unpause();
  s.tick(c);
  EXPECT_NE(c->m_digit->_a, a);
}

}  // namespace
