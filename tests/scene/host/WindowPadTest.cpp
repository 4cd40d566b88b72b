#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scene/core/World.h"
#include "scene/host/Window.h"
#include "support/ChildProcess.h"
#include "support/ServiceTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using Kind = scene::InputEvent::Kind;

// A window on a private X server with a (virtual) game controller plugged in: waits then read
// the controller themselves, as SDL's own wait would nap a millisecond at a time.
class WindowWithAPad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    // Xvfb picks a free display and writes its number on standard output.
    xvfb = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "800x900x24",
                                 "-nolisten", "tcp"},
        tmp.file("xvfb.log"));
    std::string display;
    ASSERT_TRUE(testsupport::within(std::chrono::seconds(10), [&] {
      display = firstNumberLine(xvfb->output());
      return !display.empty() || !xvfb->running();
    }));
    ASSERT_FALSE(display.empty()) << xvfb->output();
    displayEnv = std::make_unique<services_test::ScopedEnv>("DISPLAY", (":" + display).c_str());
    driverEnv = std::make_unique<services_test::ScopedEnv>("SDL_VIDEODRIVER", nullptr);
    scene::WindowOptions options;
    options.renderer = scene::RendererKind::Software;
    window = scene::Window::open(options);
    ASSERT_TRUE(window);
    window->setInputListener([this](const scene::InputEvent& e) {
      std::lock_guard<std::mutex> lock(mutex);
      events.push_back(e.kind);
    });
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_TRUE(testsupport::within(std::chrono::seconds(5), [&] {
      window->pumpEvents(world);
      return seen(Kind::PadAdded);
    }));
  }
  void TearDown() override {
    if (pad) SDL_JoystickClose(pad);
    window.reset();
  }
  static std::string firstNumberLine(const std::string& text) {
    size_t from = 0;
    while (from < text.size()) {
      const size_t to = std::min(text.find('\n', from), text.size());
      const std::string line = text.substr(from, to - from);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
      from = to + 1;
    }
    return {};
  }
  bool seen(Kind kind) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::find(events.begin(), events.end(), kind) != events.end();
  }
  double secondsOf(const std::function<void()>& fn) {
    const auto start = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  services_test::TempDir tmp;
  std::unique_ptr<testsupport::ChildProcess> xvfb;
  std::unique_ptr<services_test::ScopedEnv> displayEnv, driverEnv;
  std::unique_ptr<scene::Window> window;
  SDL_Joystick* pad = nullptr;
  scene::World world;
  std::mutex mutex;
  std::vector<Kind> events;
};

TEST_F(WindowWithAPad, APressDuringAnIdleWaitIsHandedOverAndEndsTheWait) {
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  });
  bool open = false;
  const double took = secondsOf([&] { open = window->pumpEvents(world, 20.0, true); });
  presser.join();
  EXPECT_TRUE(open);
  EXPECT_TRUE(seen(Kind::PadButtonDown));
  EXPECT_LT(took, 20.0);
}

TEST_F(WindowWithAPad, AWaitWithNothingToReadLastsItsTime) {
  const double took = secondsOf([&] { window->pumpEvents(world, 0.3, false); });
  EXPECT_GE(took, 0.29);
  EXPECT_FALSE(seen(Kind::PadButtonDown));
}

TEST_F(WindowWithAPad, AStopEndsTheWait) {
  std::atomic<bool> stop{false};
  window->setStopFlag(&stop);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    window->wake();
  });
  const double took = secondsOf([&] { window->pumpEvents(world, 20.0, false); });
  stopper.join();
  window->setStopFlag(nullptr);
  EXPECT_LT(took, 20.0);
}

}  // namespace
