// A writer killed at random moments while it completes levels leaves a store that passes its
// check and holds every level result whole: stars, score and high score of one save together.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "levels/LevelConfig.h"
#include "scene/formats/Json.h"
#include "scene/storage/Prefs.h"
#include "scene/system/Log.h"
#include "support/LevelStrings.h"
#include "support/ServiceTestSupport.h"

namespace data_test {
namespace {

constexpr int kLevels = 20;

// Save k completes level (k % 20) + 1 with k stars and 10 k points, so every level's stars and
// score name the save that wrote them.
int levelOf(int k) {
  return k % kLevels + 1;
}

// In the child: completes levels from where the store stands, reporting each finished save.
[[noreturn]] void completeLevelsForever(const std::string& path, int report) {
  scene::Log::setSink([](scene::LogLevel, std::string_view) {});
  ResetStatics();
  scene::SqlitePreferences store(path);
  if (!store.persistent()) ::_exit(2);
  GameData::SetPreferenceStore(&store);
  GameData::InitAry();
  LevelConfig::total_level = kLevels;
  GameData::levelStarAry.assign(kLevels, 0);
  GameData::levelScoreAry.assign(kLevels, 0);
  GameData::InitLevelAry(store.getString("levelStarString"), "star");
  GameData::InitLevelAry(store.getString("levelScoreString"), "score");
  int k = 0;
  for (int stars : GameData::levelStarAry) k = std::max(k, stars);
  for (++k;; ++k) {
    GameData::SaveLeveStarAndScore(levelOf(k), k, 10 * k);
    if (::write(report, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) ::_exit(3);
  }
}

// Empty when the store passes its check and holds exactly what complete saves 1..held leave,
// with held the last save the writer finished or the one after it; else what is wrong.
std::string wholeSaves(scene::SqlitePreferences& store, int reported, int& held) {
  held = 0;
  if (!store.persistent() || !store.movedAsidePath().empty()) {
    return "the store failed its check: " + store.problem() + store.movedAsidePath();
  }
  const std::vector<int> stars = testsupport::levelPieces(store.getString("levelStarString"));
  const std::vector<int> scores = testsupport::levelPieces(store.getString("levelScoreString"));
  if (reported == 0 && stars.size() == 1 && scores.size() == 1) return {};  // no save yet
  if (stars.size() != kLevels || scores.size() != kLevels) {
    return "level strings of " + std::to_string(stars.size()) + " and " +
           std::to_string(scores.size()) + " pieces";
  }
  std::int64_t sum = 0;
  for (int i = 0; i < kLevels; ++i) {
    held = std::max(held, stars[static_cast<std::size_t>(i)]);
    sum += scores[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < kLevels; ++i) {
    // The newest save of level i + 1 up to `held`, or none.
    const int newest = std::max(0, held - ((held - i) % kLevels + kLevels) % kLevels);
    const int star = stars[static_cast<std::size_t>(i)];
    const int score = scores[static_cast<std::size_t>(i)];
    if (star != newest || score != 10 * newest) {
      return "level " + std::to_string(i + 1) + " holds stars of save " + std::to_string(star) +
             " and the score of save " + std::to_string(score / 10) + ", save " +
             std::to_string(newest) + " expected";
    }
  }
  if (store.getInt("HIGHSCORES_0") != sum) {
    return "high score " + std::to_string(store.getInt("HIGHSCORES_0")) + " beside scores of " +
           std::to_string(sum);
  }
  if (held != reported && held != reported + 1) {
    return "holds save " + std::to_string(held) + " after save " + std::to_string(reported) +
           " finished";
  }
  return {};
}

TEST(LevelSaveKillTest, AKilledWriterLeavesEachSaveWholeOrNotAtAll) {
  int rounds = 50;
  if (const char* more = std::getenv("ORBELLE_KILL_ROUNDS")) rounds = std::max(1, std::atoi(more));
  const unsigned seed = static_cast<unsigned>(::getpid());
  std::mt19937 random(seed);
  services_test::TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  int reported = 0;
  int landed = 0;  // kills after which the save in progress was in the store
  int broken = 0;  // kills after which the store was not whole saves
  int saves = 0;
  std::string firstProblem;
  for (int round = 0; round < rounds; ++round) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      completeLevelsForever(path, report[1]);
    }
    ::close(report[1]);
    const int before = reported;
    const int target = std::uniform_int_distribution<int>(0, 12)(random);
    int value = 0;
    for (int seen = 0; seen < target && ::read(report[0], &value, sizeof value) == sizeof value;
         ++seen) {
      reported = value;
    }
    ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(report[0], &value, sizeof value) == sizeof value) reported = value;
    ::close(report[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    scene::SqlitePreferences store(path);
    int held = 0;
    const std::string problem = wholeSaves(store, reported, held);
    if (!problem.empty()) {
      ++broken;
      if (firstProblem.empty()) firstProblem = "kill " + std::to_string(round + 1) + ": " + problem;
    }
    if (held > reported) ++landed;
    saves += std::max(held, reported) - before;
    reported = std::max(held, reported);
  }
  std::printf("[ kills    ] %d kills, %d saves, %d kills kept the save in progress, %d broke one\n",
              rounds, saves, landed, broken);
  EXPECT_EQ(broken, 0) << firstProblem << " (seed " << seed << ")";
}

}  // namespace
}  // namespace data_test
