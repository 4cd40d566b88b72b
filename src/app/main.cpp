#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "app/DesktopApp.h"
#include "app/LevelChecker.h"
#include "app/Options.h"
#include "prefabs/DesktopOverlays.h"
#include "prefabs/GameScene.h"
#include "scene/Audio.h"
#include "scene/Clock.h"
#include "scene/Log.h"
#include "scene/RenderOffscreen.h"
#include "scene/Renderer.h"
#include "scene/Window.h"
#include "scene/World.h"

namespace {

std::atomic<bool> gStop{false};
void onSignal(int) {
  gStop = true;
}

constexpr double kFrame = 1.0 / 60.0;

}  // namespace

int main(int argc, char** argv) {
  const ParseResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.exitCode) return *parsed.exitCode;
  const AppOptions& opt = parsed.options;
  scene::Log::setDebug(opt.debug);
  if (opt.checkLevels) {
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return LevelChecker::run(
        {*opt.checkLevels, opt.plays, opt.seed.value_or(1), ec ? std::string(argv[0]) : self});
  }

  // Declared in this order so they end in the reverse one: the session (host activity and
  // its channel) before the world, the world (and with it every component) before the store.
  const std::unique_ptr<AppStorage> storage = AppStorage::open(opt);
  if (!storage) return 1;
  scene::World world;
  world.setScreenSize(opt.screen);
  if (opt.seed) world.random().seed(*opt.seed);
  DesktopSession session(world, *storage, opt);

  std::shared_ptr<scene::AudioBackend> audio;
  if (!opt.headless) audio = scene::openMixerAudio();
  scene::setAudioBackend(audio);  // null: the silent backend

  std::unique_ptr<scene::Window> window;
  if (!opt.headless) {
    window = scene::Window::open({"Orbelle", opt.screen, opt.renderer});
    if (!window) {
      scene::Log::error("no window could be opened; try --headless");
      scene::setAudioBackend(nullptr);
      return 1;
    }
  }
  // After the window, so these replace SDL's handlers: Ctrl+C quits the same way everywhere.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  scene::NullRenderer nullRenderer(opt.screen);
  scene::Renderer& renderer = window ? static_cast<scene::Renderer&>(*window) : nullRenderer;

  prefabs::registerGameScene(world);
  if (!prefabs::gameSceneComplete(world)) {
    scene::Log::error("a page of the game has no template; nothing to play");
    return 1;
  }
  prefabs::registerDesktopOverlays(world, prefabs::gameLayers());
  world.instantiate(prefabs::kGameSceneTemplate);

  std::unique_ptr<Autoplay> autoplay;
  if (opt.autoplay) {
    autoplay = std::make_unique<Autoplay>(
        world, Autoplay::Options{opt.autoplay->first, opt.autoplay->second, opt.seed.value_or(1)},
        [](const std::string& line) { std::printf("%s\n", line.c_str()); });
  }
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };

  scene::RealClock clock;
  double next = clock.now();
  uint64_t frames = 0;
  if (autoplay && !window) {
    // Unpaced on the fake clock: nothing sleeps and nothing is drawn.
    scene::FakeClock fake;
    while (!gStop && !autoplay->done()) {
      autoplay->beforeFrame();
      fake.advance(kFrame);
      world.runFrame(fake.now());
      if (opt.frames && ++frames >= *opt.frames) break;
    }
  }
  while (!gStop && !(autoplay && autoplay->done())) {
    if (autoplay) autoplay->beforeFrame();
    world.runFrame(clock.now());
    renderer.drawIfChanged(world);
    if (opt.frames && ++frames >= *opt.frames) break;
    // Sleep to the next frame; a late frame does not make the following ones hurry.
    next += kFrame;
    const double now = clock.now();
    if (next < now) next = now;
    if (window) {
      if (!window->pumpEvents(world, next - now)) break;
    } else {
      std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
    }
  }
  // Components hear of the quit first (the game flushes its progress); the store is still open.
  world.quit();

  int rc = 0;
  if (!opt.screenshot.empty()) {
    scene::OffscreenRenderer shot(world.screenSize());
    shot.draw(world);
    if (!shot.ok() || !shot.savePng(opt.screenshot)) rc = 1;
  }
  if (autoplay) {
    std::printf("%s\n", autoplay->summary(elapsed()).c_str());
    if (rc == 0) rc = autoplay->exitCode();
  }
  window.reset();
  scene::setAudioBackend(nullptr);
  return rc;
}
