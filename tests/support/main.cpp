// Test entry point: also checks that every test leaves no scene node behind, and starts and
// ends every test on the game's start values, so no test depends on which ran before it.
#include <gtest/gtest.h>

#include <cstdio>

#include "scene/World.h"
#include "support/GameGlobals.h"

namespace {
bool g_leaked = false;

class LiveNodeCheck : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const size_t live = scene::World::liveNodes();
    if (live != 0) {
      std::fprintf(stderr, "%s.%s left %zu scene nodes alive\n", info.test_suite_name(),
                   info.name(), live);
      g_leaked = true;
    }
  }
};

class FreshGlobals : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { testsupport::resetGameGlobals(); }
  void OnTestEnd(const ::testing::TestInfo&) override { testsupport::resetGameGlobals(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new LiveNodeCheck);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobals);
  const int rc = RUN_ALL_TESTS();
  return rc != 0 ? rc : (g_leaked ? 1 : 0);
}
