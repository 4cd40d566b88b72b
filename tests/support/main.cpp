// Test entry point: also checks that every test leaves no scene node behind, and starts and
// ends every test on the game's start values, so no test depends on which ran before it.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/host/TestDriver.h"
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

// Every test world checks the wake contract: a component that changes the scene while it says
// it waits for nothing fails the test, once per class and phase.
class WakeContractCheck : public ::testing::EmptyTestEventListener {
 public:
  WakeContractCheck() {
    scene::HeadlessWorld::checkWakesInEveryWorld(
        [this](const scene::Component& c, std::string_view phase) {
          const std::string type = typeName(c);
          if (!reported_.insert(type + "/" + std::string(phase)).second) return;
          ADD_FAILURE() << type << " on '" << c.node().name() << "' changed the scene in its "
                        << phase << " at " << c.world().time()
                        << " s while its nextWake said it waits for nothing: a still window "
                           "would not run it";
        });
  }

 private:
  void OnTestStart(const ::testing::TestInfo&) override { reported_.clear(); }
  static std::string typeName(const scene::Component& c) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : typeid(c).name();
  }
  std::set<std::string> reported_;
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
  ::testing::UnitTest::GetInstance()->listeners().Append(new WakeContractCheck);
  const int rc = RUN_ALL_TESTS();
  return rc != 0 ? rc : (g_leaked ? 1 : 0);
}
