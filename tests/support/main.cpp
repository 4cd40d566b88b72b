// Test entry point: also checks that every test leaves no scene node behind.
#include <gtest/gtest.h>

#include <cstdio>

#include "scene/World.h"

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
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new LiveNodeCheck);
  const int rc = RUN_ALL_TESTS();
  return rc != 0 ? rc : (g_leaked ? 1 : 0);
}
