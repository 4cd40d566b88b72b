#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/DailyChallenge.h"
#include "scene/host/Device.h"

namespace {

TEST(DailyChallenge, DaysReadAndWriteAsTheCalendarHasThem) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"2027-01-03", true},  {"2024-02-29", true},  {"2023-02-29", false},
                        {"2100-02-29", false}, {"2000-02-29", true},  {"2027-04-31", false},
                        {"2027-13-01", false}, {"2027-00-10", false}, {"2027-1-03", false},
                        {"27-01-03xx", false}, {"", false},           {"1999-12-31", false}};
  for (const Case& c : cases) {
    const auto d = daily::parse(c.text);
    EXPECT_EQ(d.has_value(), c.ok) << c.text;
    if (d) {
      EXPECT_EQ(daily::text(*d), c.text);
    }
  }
  EXPECT_EQ(daily::text(daily::next({2027, 12, 31})), "2028-01-01");
  EXPECT_EQ(daily::text(daily::next({2028, 2, 28})), "2028-02-29");
  EXPECT_EQ(daily::text(daily::next({2027, 2, 28})), "2027-03-01");
}

TEST(DailyChallenge, TodayIsTheUtcDate) {
  scene::setUtcDateTimeProvider([] { return scene::LocalDateTime{2027, 1, 3, 23, 59, 59, 0}; });
  EXPECT_EQ(daily::text(daily::today()), "2027-01-03");
  scene::setUtcDateTimeProvider({});
}

// Every day of ten years gets a board of its own, and the engine's source another seed again.
TEST(DailyChallenge, EachDayHasItsOwnSeeds) {
  std::set<int> boards;
  std::set<uint64_t> worlds;
  daily::Day d{2025, 1, 1};
  int days = 0;
  for (; d.year < 2035; d = daily::next(d), ++days) {
    const int seed = daily::boardSeed(d);
    EXPECT_GE(seed, 0);
    boards.insert(seed);
    worlds.insert(daily::worldSeed(d));
  }
  EXPECT_EQ(boards.size(), static_cast<size_t>(days));
  EXPECT_EQ(worlds.size(), static_cast<size_t>(days));
}

}  // namespace
