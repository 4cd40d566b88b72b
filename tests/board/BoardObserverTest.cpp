/*
 * Checks what a board reports to its observer and that being observed does not change play. Each
 * test draws a board, attaches a recorder that turns the calls into text lines, taps two squares,
 * then calls cellMoveHandler twice to finish the swap. The order of the lines matters as much as
 * their content. The test must hold the recorder itself, because the board does not keep it alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/BoardObserver.h"
#include "board/BoardPicture.h"

using boardtest::TestBoard;

namespace {

// (1,4)<->(2,4) makes a line of three 1s in row 1; (2,0)<->(2,1) makes nothing.
constexpr const char* kInput = R"(
  12#.3456
  34115671
  56721234
  71234567
  24......
  5.......
  ........
  ........
)";

struct Heard final : BoardObserver {
  std::vector<std::string> lines;
  void swapTried(const FieldIndex& a, const FieldIndex& b, bool valid) override {
    lines.push_back("swap " + std::to_string(a.I) + "," + std::to_string(a.J) + "-" +
                    std::to_string(b.I) + "," + std::to_string(b.J) +
                    (valid ? " valid" : " invalid"));
  }
  void waveStarted(int squares) override { lines.push_back("wave " + std::to_string(squares)); }
  void scoreChanged(int score) override { lines.push_back("score " + std::to_string(score)); }
};

// The swap is reported at the second tap, before any gem has finished moving. The 1 from (2,4)
// then joins those at (1,2) and (1,3), and the score is told before the wave.
TEST(BoardObserver, HearsTheSwapTheWaveAndTheScoreInTheirOrder) {
  TestBoard b(kInput);
  auto heard = std::make_shared<Heard>();
  b.model.observer = heard;
  b.tap(1, 4);
  b.tap(2, 4);
  EXPECT_EQ(heard->lines, (std::vector<std::string>{"swap 1,4-2,4 valid"}));
  b.model.cellMoveHandler();
  b.model.cellMoveHandler();
  EXPECT_EQ(heard->lines, (std::vector<std::string>{"swap 1,4-2,4 valid", "score 25", "wave 3"}));
}

TEST(BoardObserver, HearsAnInvalidSwapAndNoWave) {
  TestBoard b(kInput);
  auto heard = std::make_shared<Heard>();
  b.model.observer = heard;
  b.tap(2, 0);
  b.tap(2, 1);
  // The same two calls that started a wave above must add nothing here.
  b.model.cellMoveHandler();
  b.model.cellMoveHandler();
  EXPECT_EQ(heard->lines, (std::vector<std::string>{"swap 2,0-2,1 invalid"}));
  // Not neighbours: no swap is tried at all.
  b.tap(0, 0);
  b.tap(3, 3);
  EXPECT_EQ(heard->lines.size(), 1u);
}

TEST(BoardObserver, ABoardPlaysTheSameWithAnObserverAndAfterItHasGone) {
  TestBoard heardBoard(kInput);
  TestBoard plainBoard(kInput);
  auto heard = std::make_shared<Heard>();
  heardBoard.model.observer = heard;
  // Both boards use the default seed, so their new gems match and only the observer differs.
  for (TestBoard* t : {&heardBoard, &plainBoard}) {
    t->tap(1, 4);
    t->tap(2, 4);
    t->model.cellMoveHandler();
    t->model.cellMoveHandler();
  }
  EXPECT_EQ(heardBoard.model.m_detonated_cells, plainBoard.model.m_detonated_cells);
  EXPECT_EQ(heardBoard.model.m_level_score, plainBoard.model.m_level_score);
  EXPECT_EQ(heardBoard.picture(), plainBoard.picture());

  // The board keeps only a weak handle: an observer that has gone is simply not told.
  const size_t before = heard->lines.size();
  std::weak_ptr<Heard> gone = heard;
  heard.reset();
  // Shows that the test held the last owning pointer.
  EXPECT_TRUE(gone.expired());
  heardBoard.model.setLevelScore(500);
  EXPECT_EQ(heardBoard.model.m_level_score, 500);
  // The three lines are the swap, the score and the wave.
  EXPECT_EQ(before, 3u);
}

}  // namespace
