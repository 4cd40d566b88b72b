// Swaps and falls stepped tick by tick: where the gem is after each tick and when it reports.
#include <gtest/gtest.h>

#include <vector>

#include "board/GemScene.h"
#include "board/digit.h"

using gems_test::clipOf;
using gems_test::GemScene;

namespace {

struct Dir {
  int dir;
  float dx, dy;  // design units per unit moved
};
const Dir kDirs[] = {{GameConfig::LEFT, -1, 0},
                     {GameConfig::RIGHT, 1, 0},
                     {GameConfig::UP, 0, -1},
                     {GameConfig::DOWN, 0, 1}};

// A swap leg of one square: 9 units a tick for six ticks, the seventh trimmed to land exactly.
TEST(CellSwap, OneLegPerDirectionTickByTick) {
  const float along[] = {9, 18, 27, 36, 45, 54, 58};
  for (const Dir& d : kDirs) {
    GemScene s;
    Cell* c = s.gem(3, 200, 300);
    c->move(d.dir, false);
    for (int t = 0; t < 7; ++t) {
      EXPECT_TRUE(s.page->calls.empty()) << d.dir << " tick " << t;
      s.tick(c);
      EXPECT_FLOAT_EQ(c->x(), 200 + d.dx * along[t]) << d.dir << " tick " << t;
      EXPECT_FLOAT_EQ(c->y(), 300 + d.dy * along[t]) << d.dir << " tick " << t;
    }
    EXPECT_EQ(s.page->calls, std::vector<std::string>{"cellMoveHandler"});
    EXPECT_FALSE(c->m_moved);
    EXPECT_EQ(c->m_move_dir, 0);
    EXPECT_EQ(c->m_move_val, 0);
    // The scene object sits on the square's centre too.
    EXPECT_FLOAT_EQ(c->node().position().x * 100, 200 + d.dx * 58 - 240);
    EXPECT_FLOAT_EQ(c->node().position().y * 100, 400 - (300 + d.dy * 58));
    for (int t = 0; t < 5; ++t) s.tick(c);  // at rest: no more movement, no more reports
    EXPECT_FLOAT_EQ(c->x(), 200 + d.dx * 58);
    EXPECT_EQ(s.page->calls.size(), 1u);
  }
}

TEST(CellSwap, AReturnSwapGoesOutAndBackAndReportsOnceOnItsSquare) {
  const float out[] = {9, 18, 27, 36, 45, 54, 58, 49, 40, 31, 22, 13, 4, 0};
  for (const Dir& d : kDirs) {
    GemScene s;
    Cell* c = s.gem(6, 153, 314);
    c->move(d.dir, true);
    for (int t = 0; t < 14; ++t) {
      s.tick(c);
      EXPECT_FLOAT_EQ(c->x(), 153 + d.dx * out[t]) << d.dir << " tick " << t;
      EXPECT_FLOAT_EQ(c->y(), 314 + d.dy * out[t]) << d.dir << " tick " << t;
      if (t < 13) {
        EXPECT_TRUE(s.page->calls.empty()) << t;
      }
    }
    EXPECT_EQ(s.page->calls, std::vector<std::string>{"cellMoveHandler"});
    EXPECT_FALSE(c->m_moved);
    EXPECT_FALSE(c->m_return_move);
  }
}

TEST(CellSwap, ASwappedBombLosesItsGlowAndMovesAtNine) {
  GemScene s;
  Cell* c = s.gem(21, 100, 100);
  ASSERT_TRUE(c->m_digit);
  scene::Ref<digit> glow = c->m_digit;
  c->move(GameConfig::RIGHT, false);
  EXPECT_FALSE(c->m_digit);
  s.tick(c);
  EXPECT_FALSE(glow);
  EXPECT_FLOAT_EQ(c->x(), 109);
}

TEST(CellSwap, APausedGemHoldsItsSwapAndResumes) {
  GemScene s;
  Cell* c = s.gem(2, 100, 100);
  c->move(GameConfig::DOWN, false);
  s.tick(c);
  s.tick(c);
  c->pause();
  for (int t = 0; t < 4; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 118);
  c->unpause();
  for (int t = 0; t < 5; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 158);
  EXPECT_EQ(s.page->count("cellMoveHandler"), 1u);
}

TEST(CellSwap, ABadDirectionIsLoggedAndTheGemStillReports) {
  GemScene s;
  Cell* c = s.gem(2, 100, 100);
  c->move(9, true);
  for (int t = 0; t < 20; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->x(), 100);
  EXPECT_FLOAT_EQ(c->y(), 100);
  EXPECT_EQ(s.page->count("cellMoveHandler"), 1u);
}

// Falls: 15 units on the first moving tick, two more each tick, the last trimmed to land.
struct FallCase {
  float val;
  int delay;
  std::vector<float> fallen;  // after each tick, delay ticks included
  int soundTick;              // the tick on which the drop sound plays
};

class CellFall : public ::testing::TestWithParam<FallCase> {};

TEST_P(CellFall, TickByTickWithItsDelayAndDropSound) {
  const FallCase& k = GetParam();
  GemScene s;
  Cell* c = s.gem(5, 95, 140);
  c->fall(k.val, k.delay);
  const std::string drop = clipOf(GameConfig::DropClip);
  for (size_t t = 0; t < k.fallen.size(); ++t) {
    s.tick(c);
    EXPECT_FLOAT_EQ(c->y(), 140 + k.fallen[t]) << "tick " << t;
    EXPECT_EQ(s.plays(drop), static_cast<int>(t) >= k.soundTick ? 1u : 0u) << "tick " << t;
    EXPECT_EQ(s.page->count("cellFallHandler"), t + 1 == k.fallen.size() ? 1u : 0u) << t;
  }
  EXPECT_FLOAT_EQ(c->x(), 95);
  EXPECT_FALSE(c->m_falled);
  EXPECT_FALSE(c->m_fall_sounded);
  EXPECT_EQ(c->m_fall_val, 0.0f);
  EXPECT_EQ(c->m_fall_step, 15.0f);
  for (int t = 0; t < 3; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 140 + k.val);
  EXPECT_EQ(s.page->count("cellFallHandler"), 1u);
  EXPECT_EQ(s.plays(drop), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, CellFall,
    ::testing::Values(FallCase{58, 0, {15, 32, 51, 58}, 2},
                      FallCase{58, 2, {0, 0, 15, 32, 51, 58}, 4},
                      // three squares: 15 17 19 21 23 25 27, then 29 trimmed to 27
                      FallCase{174, 1, {0, 15, 32, 51, 72, 95, 120, 147, 174}, 8},
                      // a new gem from above the board into row 5
                      FallCase{530,
                               0,
                               {15, 32, 51, 72, 95, 120, 147, 176, 207, 240, 275, 312, 351, 392,
                                435, 480, 527, 530},
                               16}));

TEST(CellFallMore, APausedGemResumesItsFallFromTheSamePlaceAndStep) {
  GemScene s;
  Cell* c = s.gem(1, 95, 140);
  c->fall(174, 0);
  s.tick(c);
  s.tick(c);  // 32 down, next step 19
  c->pause();
  for (int t = 0; t < 6; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 172);
  EXPECT_EQ(c->m_fall_step, 19.0f);
  c->unpause();
  s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 191);
}

TEST(CellFallMore, AFallClearsTheSurviveMarkAndSetFallDelayWaits) {
  GemScene s;
  Cell* c = s.gem(1, 95, 140);
  c->survive(21);
  EXPECT_TRUE(c->isSurvive());
  c->fall(58, 0);
  c->setFallDelay(3);
  for (int t = 0; t < 3; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 140);
  for (int t = 0; t < 4; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 198);
  EXPECT_FALSE(c->isSurvive());
  c->survive(22);
  c->resetSurvive();
  EXPECT_FALSE(c->isSurvive());
  EXPECT_EQ(c->m_new_type, 0);
}

TEST(CellFallMore, ASwapComesBeforeAFallInTheSameTick) {
  GemScene s;
  Cell* c = s.gem(1, 95, 140);
  c->fall(58, 0);
  c->move(GameConfig::RIGHT, false);
  for (int t = 0; t < 7; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 140);
  EXPECT_FLOAT_EQ(c->x(), 153);
  for (int t = 0; t < 4; ++t) s.tick(c);
  EXPECT_FLOAT_EQ(c->y(), 198);
}

}  // namespace
