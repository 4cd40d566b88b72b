/*
 * Checks when the board suggests a swap and what clears the suggestion. Each tick sets the fake
 * clock and calls checkTime, which compares the time since m_last_move_time with the twelve-second
 * wait; the hint button skips that wait. Showing a hint drops the player's selection, then marks
 * two gems and stores them in the model, and resetHint undoes both and restarts the wait. The
 * fixture's board has one valid swap, so the two gems are known in advance.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "board/BoardPicture.h"
#include "board/GameConfig.h"
#include "support/LogCapture.h"

using boardtest::FakeGem;
using boardtest::GemPtr;
using boardtest::TestBoard;
using boardtest::TestBoardModel;

namespace {

TEST(BoardClock, MillisecondsRoundedUp) {
  struct C {
    double s;
    int ms;
  };
  // Any real part of a millisecond rounds up, so 0.0001 s gives 1. Floating-point noise does not:
  // 0.1 + 0.2 is slightly above 0.3 in binary, yet gives 300. A time too large for an int stops at
  // the maximum.
  const C cases[] = {
      {0.0, 0},        {0.0001, 1},         {0.001, 1},    {0.1 + 0.2, 300},
      {11.999, 11999}, {11.9990001, 12000}, {12.0, 12000}, {1e12, std::numeric_limits<int>::max()},
  };
  for (const C& c : cases) EXPECT_EQ(TestBoardModel::msFromSeconds(c.s), c.ms) << c.s;
  LogCapture log;
  EXPECT_EQ(TestBoardModel::msFromSeconds(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_TRUE(log.contains("clock not finite"));
}

// One valid swap: the 2 at (4,2) with the 1 at (4,3).
constexpr const char* kOneSwap = R"(
  ........
  ........
  ..1.....
  ..1.....
  ..21....
  ........
  ........
  ........
)";

class BoardHint : public ::testing::Test {
 protected:
  BoardHint() : b(kOneSwap) {
    b.seconds = 0;
    // The clock has to be set before this line reads it, or the wait would start from another
    // time.
    b.model.m_last_move_time = b.model.nowMs();  // set-up
    b.model.fillPossibleMoves();
    a = b.gem(4, 2);
    c = b.gem(4, 3);
  }
  void tickAt(double s) {
    b.seconds = s;
    b.model.checkTime();
  }
  bool hintShown() const {
    return a->m_hinted && c->m_hinted && b.model.m_first_hint_cell && b.model.m_second_hint_cell;
  }
  // The player's first gem, as a tap leaves it.
  void selectFirst() {
    a->m_selected = true;
    b.model.m_first_cell = a;
  }
  bool firstSelected() const { return a->m_selected && b.model.m_first_cell == a; }
  // This is stricter than the opposite of hintShown: a half-cleared hint, with one gem or one
  // stored pointer left, fails both.
  bool nothingHinted() const {
    return !a->m_hinted && !c->m_hinted && !b.model.m_first_hint_cell &&
           !b.model.m_second_hint_cell;
  }

  TestBoard b;
  GemPtr a, c;
};

TEST_F(BoardHint, ShownAfterTwelveIdleSeconds) {
  // The one swap is listed twice, once from each end.
  ASSERT_EQ(b.model.m_possible_moves.size(), 2u);
  selectFirst();
  tickAt(6);
  tickAt(11.999);
  EXPECT_TRUE(nothingHinted());
  EXPECT_EQ(b.model.m_last_time, 11999);
  EXPECT_TRUE(firstSelected());

  // The wait is inclusive: 11999 is too short and 12000 is enough.
  tickAt(12);
  EXPECT_TRUE(hintShown());
  EXPECT_EQ(b.model.m_last_time, 12000);
  EXPECT_FALSE(firstSelected());  // any selection is dropped first
  EXPECT_TRUE(b.sounds.empty());  // only the button sounds

  // While it is shown no other hint starts.
  selectFirst();
  // The selection made after the hint survives this tick, so the check for a shown hint comes
  // before the selection is dropped.
  tickAt(40);
  EXPECT_EQ(a->hintCalls, 1);
  EXPECT_EQ(c->hintCalls, 1);
  EXPECT_TRUE(firstSelected());
}

TEST_F(BoardHint, ThePartialMillisecondCountsAsAWholeOne) {
  tickAt(11.9990001);  // 11999.0001 ms reads 12000
  EXPECT_TRUE(hintShown());
}

TEST_F(BoardHint, InputRestartsTheWait) {
  b.seconds = 5;
  b.model.m_last_move_time = b.model.nowMs();  // the player pressed inside the board
  tickAt(12);
  tickAt(16.999);
  EXPECT_TRUE(nothingHinted());
  // The wait counts from the press at 5 s, so the hint is due at 5 + 12 = 17.
  tickAt(17);
  EXPECT_TRUE(hintShown());
}

TEST_F(BoardHint, ResetHintClearsAndRestartsTheWait) {
  tickAt(12);
  ASSERT_TRUE(hintShown());
  b.seconds = 13;
  b.model.resetHint();
  EXPECT_TRUE(nothingHinted());
  EXPECT_EQ(a->dehintCalls, 1);
  EXPECT_EQ(c->dehintCalls, 1);
  EXPECT_EQ(b.model.m_last_move_time, 13000);
  tickAt(24.999);
  EXPECT_TRUE(nothingHinted());
  tickAt(25);
  EXPECT_TRUE(hintShown());
}

TEST_F(BoardHint, AGemThatDropsItsHintClearsTheWholeHint) {
  // A real gem calls the board back from dehint().
  a->onDehint = [this] { b.model.resetHint(); };
  c->onDehint = [this] { b.model.resetHint(); };
  tickAt(12);
  ASSERT_TRUE(hintShown());
  b.seconds = 14;
  a->dehint();  // e.g. the hinted gem was selected and deselected
  EXPECT_TRUE(nothingHinted());
  // The callback leads back into resetHint, which itself clears both gems. A count of one each
  // shows that the loop ends and no gem is cleared twice.
  EXPECT_EQ(a->dehintCalls, 1);
  EXPECT_EQ(c->dehintCalls, 1);
  EXPECT_EQ(b.model.m_last_move_time, 14000);
}

TEST_F(BoardHint, EitherEntryOfTheOnlySwapHintsTheSameTwoGems) {
  std::set<FakeGem*> firsts;
  for (uint64_t seed = 1; seed <= 32; ++seed) {
    b.random.seed(seed);
    // The hint is cleared on each round so that hintShown reports the new draw. The pair is
    // compared as a set because its order depends on which entry was drawn.
    b.model.resetHint();
    b.model.performHint();
    ASSERT_TRUE(hintShown()) << seed;
    const std::set<FakeGem*> shown{b.model.m_first_hint_cell.get(),
                                   b.model.m_second_hint_cell.get()};
    EXPECT_EQ(shown, (std::set<FakeGem*>{a.get(), c.get()})) << seed;
    firsts.insert(b.model.m_first_hint_cell.get());
  }
  EXPECT_EQ(firsts.size(), 2u);  // both entries were drawn
}

TEST_F(BoardHint, NoSwapNoHint) {
  b.model.m_possible_moves.clear();
  selectFirst();
  tickAt(12);
  EXPECT_TRUE(nothingHinted());
  EXPECT_FALSE(firstSelected());  // the selection still goes
}

TEST_F(BoardHint, HintButton) {
  b.model.handleHint();  // no wait
  EXPECT_TRUE(hintShown());
  EXPECT_EQ(b.sounds, std::vector<int>{GameConfig::ButtonClip});

  selectFirst();
  b.model.handleHint();  // already shown: nothing at all
  EXPECT_EQ(b.sounds.size(), 1u);
  EXPECT_TRUE(firstSelected());

  b.model.resetHint();
  b.model.handleHint();  // cleared: a hint at once again
  EXPECT_TRUE(hintShown());
  EXPECT_EQ(b.sounds.size(), 2u);
}

TEST_F(BoardHint, HintButtonWhilePausedDrawsAgain) {
  b.model.handleHint();
  b.model.m_paused = true;
  selectFirst();
  // While paused, a hint already on show does not block the button: it sounds again and the
  // selection is dropped.
  b.model.handleHint();
  EXPECT_EQ(b.sounds.size(), 2u);
  EXPECT_FALSE(firstSelected());
}

TEST(BoardHintServices, MissingServicesAreLoggedNotFatal) {
  TestBoardModel m;
  LogCapture log;
  // With no clock, nowMs falls back to the last known time, and with no random source randomRange
  // returns its lower bound.
  m.m_last_time = 77;
  EXPECT_EQ(m.nowMs(), 77);
  EXPECT_EQ(m.randomRange(3, 9), 3);
  m.handleHint();  // no sound, no selection hook, no moves
  EXPECT_TRUE(log.contains("no frame clock"));
  EXPECT_TRUE(log.contains("no random source"));
}

}  // namespace
