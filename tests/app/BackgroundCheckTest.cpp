// The editor's check: autoplay plays a level in processes of its own while the caller goes on,
// and the figures come back beside the built-in levels'.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/BackgroundCheck.h"
#include "scene/storage/Files.h"

namespace editor_test {
namespace {

TEST(BackgroundCheckTest, PlaysTheLevelAndTheRampAndCanBeCancelled) {
  const auto text = scene::readText(std::string(ORBELLE_SOURCE_DIR) + "/resources/Level2.txt");
  ASSERT_TRUE(text.has_value());
  const LevelCheckStarter start = BackgroundCheck::starter(ORBELLE_GAME_BINARY);
  {
    std::unique_ptr<LevelCheckRun> run = start(*text, 3);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->playsTotal(), 3 + 20 * BackgroundCheck::kRampPlays);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!run->finished() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(run->finished());
    const LevelStats level = run->level();
    EXPECT_EQ(level.plays, 3);
    EXPECT_GT(level.meanSwaps, 0);
    EXPECT_GE(level.p90Swaps, static_cast<int>(level.meanSwaps) / 2);
    const std::vector<LevelStats> ramp = run->ramp();
    ASSERT_EQ(ramp.size(), 20u);
    for (const LevelStats& s : ramp) EXPECT_EQ(s.plays, BackgroundCheck::kRampPlays);
  }
  // Cancelled at once: it ends without figures.
  std::unique_ptr<LevelCheckRun> run = start(*text, 20);
  run->cancel();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!run->finished() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(run->finished());
  EXPECT_EQ(run->level().plays, 0);
  EXPECT_TRUE(run->ramp().empty());
}

}  // namespace
}  // namespace editor_test
