#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopHost.h"
#include "app/Options.h"
#include "prefabs/DemoScene.h"
#include "scene/Audio.h"
#include "scene/Clock.h"
#include "scene/Files.h"
#include "scene/Host.h"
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
  if (!opt.dataDir.empty() && !scene::createFolder(opt.dataDir)) {
    scene::Log::error("data folder cannot be made: ", opt.dataDir);
    return 1;
  }

  scene::World world;
  world.setScreenSize(opt.screen);
  if (opt.seed) world.random().seed(*opt.seed);

  std::shared_ptr<scene::AudioBackend> audio;
  if (!opt.headless) audio = scene::openMixerAudio();
  scene::setAudioBackend(audio);  // null: the silent backend

  DesktopHost host;
  scene::setHostActivity(&host);
  scene::HostChannel channel(world);

  std::unique_ptr<scene::Window> window;
  if (!opt.headless) {
    window = scene::Window::open({"Orbelle", opt.screen, opt.renderer});
    if (!window) {
      scene::Log::error("no window could be opened; try --headless");
      return 1;
    }
  }
  // After the window, so these replace SDL's handlers: Ctrl+C quits the same way everywhere.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  scene::NullRenderer nullRenderer(opt.screen);
  scene::Renderer& renderer = window ? static_cast<scene::Renderer&>(*window) : nullRenderer;

  registerDemoScene(world);
  world.instantiate(kDemoSceneTemplate);

  scene::RealClock clock;
  double next = clock.now();
  uint64_t frames = 0;
  while (!gStop) {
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
  world.quit();

  int rc = 0;
  if (!opt.screenshot.empty()) {
    scene::OffscreenRenderer shot(world.screenSize());
    shot.draw(world);
    if (!shot.ok() || !shot.savePng(opt.screenshot)) rc = 1;
  }
  window.reset();
  scene::setHostActivity(nullptr);
  scene::setAudioBackend(nullptr);
  return rc;
}
