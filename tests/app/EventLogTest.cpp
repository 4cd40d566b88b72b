// The event log on the whole game: the board page reached from the menu and played through
// the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/EventLog.h"
#include "board/BoardScene.h"
#include "board/MainPage.h"
#include "windows/PausedWin.h"

namespace {

// Plays the whole game headless and gathers every line the EventLog emits, to compare them with
// the board's own state. Time should advance through frames(), because the log notices pages,
// windows and rests only in afterFrame(). A test opens a level, settles the board, notes how many
// lines there are, acts, settles again and examines since() that mark.
class EventLogScene : public mainpage_test::BoardScene {
 protected:
  EventLogScene()
      : log(std::make_shared<EventLog>(hw.world(),
                                       [this](const std::string& l) { lines.push_back(l); })) {}

  void frames(int n) {
    // The log is called after every single step, not once after n, so a line carries the number of
    // the frame it belongs to.
    for (int k = 0; k < n; ++k) {
      hw.step(1, kFrame);
      log->afterFrame();
    }
  }
  // Frames until the board is at rest again, at most `limit`.
  void settle(MainPage& page, int limit = 600) {
    // One frame runs before the first look, so that input just given can set the board moving.
    // Reaching the limit is no failure here: the call simply returns after at most 601 frames by
    // default.
    frames(1);
    for (int k = 0; k < limit && !(page.board.atRest() && !page.isRunning()); ++k) frames(1);
  }
  void tapSquare(MainPage& page, const FieldIndex& F) {
    const auto p = page.board.getPointFromIndex(F);
    hw.press({static_cast<float>(p.x), static_cast<float>(p.y)});
    frames(1);
    hw.release({static_cast<float>(p.x), static_cast<float>(p.y)});
    frames(1);
  }
  std::string frameTag() const { return "frame " + std::to_string(hw.world().frameCount()) + " "; }
  bool has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> since(size_t k) const {
    return {lines.begin() + static_cast<std::ptrdiff_t>(k), lines.end()};
  }

  // Declared before the log, so it is built first and destroyed last, and the log's callback has a
  // vector to append to throughout.
  std::vector<std::string> lines;
  std::shared_ptr<EventLog> log;
};

std::string square(const FieldIndex& F) {
  return std::to_string(F.I) + "," + std::to_string(F.J);
}

TEST_F(EventLogScene, LogsThePagesTheSwapsTheWavesTheScoreAndTheRests) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  // openLevel() does not go through frames(), so this call is the log's first look at the page.
  log->afterFrame();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], frameTag() + "page MainPage level 1");
  EXPECT_EQ(lines[1], frameTag() + "rest " + EventLog::boardPicture(*page));
  EXPECT_EQ(EventLog::boardPicture(*page).size(), 64u);
  settle(*page);

  // A swap the rules list as valid.
  ASSERT_FALSE(page->board.m_possible_moves.empty());
  const Move m = page->board.m_possible_moves.front();
  const size_t before = lines.size();
  tapSquare(*page, m.SRC);
  // Taken between the taps: the second press is handled in the next frame. With the count at 40,
  // the swap is logged in frame 41 and the release follows in 42.
  const std::string swapFrame = "frame " + std::to_string(hw.world().frameCount() + 1) + " ";
  tapSquare(*page, m.DEST);
  settle(*page);
  const std::vector<std::string> after = since(before);
  ASSERT_GE(after.size(), 4u);
  EXPECT_EQ(after[0], swapFrame + "swap " + square(m.SRC) + "-" + square(m.DEST) + " valid");
  const auto waves = std::count_if(after.begin(), after.end(), [](const std::string& l) {
    return l.find(" wave ") != std::string::npos;
  });
  EXPECT_GE(waves, 1);
  // The word is part of the suffix, so a score of 30 is not matched by a line ending in "score
  // 130".
  const std::string score = "score " + std::to_string(page->board.m_level_score);
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const std::string& l) {
    return l.ends_with(score);
  })) << "the last score line is the board's score";
  EXPECT_NE(after.back().find(" rest " + EventLog::boardPicture(*page)), std::string::npos)
      << "the board at rest ends the swap";

  // The digest is FNV-1a over the lines, each with its newline.
  uint64_t h = 14695981039346656037ull;
  // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended and
  // flip the upper bits of the hash. The multiplication wraps modulo 2^64, as FNV-1a requires.
  for (const std::string& l : lines)
    for (const char ch : l + "\n") h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  EXPECT_EQ(log->digest(), h);
  EXPECT_EQ(log->lines(), lines.size());
}

TEST_F(EventLogScene, LogsAnInvalidSwapAndThePauseWindow) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  settle(*page);
  // Neighbours whose swap makes no line.
  const MainPage::Board& b = page->board;
  std::optional<Move> bad;
  for (int r = 0; r < b.m_rows_number && !bad; ++r) {
    // Only pairs side by side in a row are tried, and c + 1 keeps the right-hand square on the
    // board.
    for (int c = 0; c + 1 < b.m_cols_number && !bad; ++c) {
      const Move m(FieldIndex(r, c), FieldIndex(r, c + 1));
      const bool listed = std::any_of(b.m_possible_moves.begin(), b.m_possible_moves.end(),
                                      [&](const Move& k) { return k.equals(m); });
      // The occupancy checks come first because cellAt() is dereferenced after them.
      if (!listed && b.hasBackAndCell(m.SRC) && b.hasBackAndCell(m.DEST) &&
          !CellRules::isBonus(b.cellAt(m.SRC)->getType()) &&
          !CellRules::isBonus(b.cellAt(m.DEST)->getType()))
        bad = m;
    }
  }
  ASSERT_TRUE(bad);
  const size_t before = lines.size();
  tapSquare(*page, bad->SRC);
  tapSquare(*page, bad->DEST);
  settle(*page);
  const std::vector<std::string> after = since(before);
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after[0].find(" swap " + square(bad->SRC) + "-" + square(bad->DEST) + " invalid"),
            std::string::npos)
      << after[0];
  EXPECT_FALSE(std::any_of(after.begin(), after.end(), [](const std::string& l) {
    return l.find(" wave ") != std::string::npos || l.find(" score ") != std::string::npos;
  }));

  page->handlePaused();
  frames(1);
  EXPECT_EQ(lines.back(), frameTag() + "window paused");
  page->HandleResume("resume");
  frames(1);
  EXPECT_EQ(lines.back(), frameTag() + "window paused closed");
  // quit() writes its line at once; no frame runs in between, so the tag still shows the current
  // count.
  log->quit();
  EXPECT_EQ(lines.back(), frameTag() + "quit");
}

TEST_F(EventLogScene, ABoardOutlivesItsLog) {
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  log->afterFrame();
  const std::string picture = EventLog::boardPicture(*page);
  // The locked pointer is a temporary that dies with this statement, so the reset below can
  // release the last owner.
  EXPECT_TRUE(page->board.observer.lock() == log) << "the log listens to the board";
  log.reset();
  EXPECT_TRUE(page->board.observer.expired());
  page->board.setLevelScore(50);  // nobody to tell: nothing happens
  EXPECT_EQ(page->board.m_level_score, 50);
  EXPECT_EQ(EventLog::boardPicture(*page), picture);
}

}  // namespace
