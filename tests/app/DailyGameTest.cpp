// The daily game as players meet it: the day decides the board, whoever plays it and however.
#include <gtest/gtest.h>

#include <string>

#include "server/ServerTestSupport.h"
#include "support/DailyGames.h"

namespace {

// The daily board's first picture at rest: the line after its page's line.
std::string firstBoard(const std::string& log) {
  const std::size_t page = log.find("page MainPage");
  const std::size_t rest = page == std::string::npos ? page : log.find(" rest ", page);
  if (rest == std::string::npos) return {};
  const std::size_t end = log.find('\n', rest);
  return log.substr(rest + 6, end - rest - 6);
}

TEST(DailyGame, TheDayDecidesTheBoard) {
  server_test::TempDir dir;
  // Two players (other seeds: other swaps, other effects) on one day, and one on the next.
  const testsupport::DailyGame a = testsupport::playDaily(dir.path(), "2027-01-03", 1);
  const testsupport::DailyGame b = testsupport::playDaily(dir.path(), "2027-01-03", 2);
  const testsupport::DailyGame next = testsupport::playDaily(dir.path(), "2027-01-04", 1);
  for (const auto* g : {&a, &b, &next}) {
    ASSERT_EQ(g->exitCode, 0) << g->output;
    ASSERT_NE(g->output.find("daily 2027-01-0"), std::string::npos) << g->output;
  }
  const std::string first = firstBoard(a.eventLog);
  ASSERT_EQ(first.size(), 64u) << a.eventLog.substr(0, 2000);
  EXPECT_EQ(firstBoard(b.eventLog), first) << "the same day, the same start";
  EXPECT_NE(firstBoard(next.eventLog), first) << "the next day, another board";
  // The players went their own ways from there.
  EXPECT_NE(a.recording, b.recording);
  // A data folder plays one daily game a day.
  const testsupport::DailyGame again = testsupport::playDaily(dir.path(), "2027-01-03", 1, true);
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find("played already"), std::string::npos) << again.output;
  EXPECT_EQ(again.recording, a.recording) << "the day's one recording stays as it was";
}

}  // namespace
