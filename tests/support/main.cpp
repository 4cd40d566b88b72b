// Test entry point: also checks that every test leaves no scene node behind, and starts and
// ends every test on the game's start values, so no test depends on which ran before it.
#include <gtest/gtest.h>

#include <cstdio>

#include "scene/core/World.h"
#include "support/GameGlobals.h"

// SDL's video start on X11 opens the session bus for the screensaver and input method, and
// libdbus keeps a buffer it only frees in dbus_shutdown(), which SDL 2.26 never calls.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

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
