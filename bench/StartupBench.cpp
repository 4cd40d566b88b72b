// Start-up phases with the software renderer at the 480 x 800 design screen: decoding a page
// background, scaling it to the screen (the pixman path the game uses beside the exact one it
// replaced), and the game's first menu frame drawn with nothing decoded yet.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "levels/LevelConfig.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/host/Device.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/render/Image.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/render/RenderResample.h"
#include "scene/storage/Files.h"
#include "scene/storage/Prefs.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"

#include "BenchGame.h"

namespace {

constexpr const char* kBackground = "art/pages/menu_background.png";
constexpr const char* kLogo = "art/pages/logo.png";

std::optional<std::vector<uint8_t>> fileBytes(const char* name) {
  const auto path = scene::resourcePath(name);
  if (!path) return std::nullopt;
  return scene::readAllBytes(*path, 64u * 1024u * 1024u);
}

std::optional<scene::Image> picture(const char* name) {
  const auto bytes = fileBytes(name);
  if (!bytes) return std::nullopt;
  return scene::decodePng(*bytes);
}

void BM_Startup_DecodeBackground(benchmark::State& state) {
  const auto bytes = fileBytes(kBackground);
  if (!bytes) {
    state.SkipWithError("no generated art");
    return;
  }
  for (auto _ : state) {
    auto img = scene::decodePng(*bytes);
    benchmark::DoNotOptimize(img);
  }
  state.SetLabel("960 x 1600 PNG");
}
BENCHMARK(BM_Startup_DecodeBackground)->Unit(benchmark::kMillisecond);

// range(0): 0 the exact scaler, 1 pixman. Picture: 0 the background halved, 1 the logo at
// the size the menu draws it (a third).
void BM_Startup_Scale(benchmark::State& state) {
  const bool fast = state.range(0) == 1;
  const bool logo = state.range(1) == 1;
  const auto img = picture(logo ? kLogo : kBackground);
  if (!img) {
    state.SkipWithError("no generated art");
    return;
  }
  const int w = logo ? 293 : 480, h = logo ? 107 : 800;
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (auto _ : state) {
    if (fast) {
      benchmark::DoNotOptimize(scene::scaleRegion(*img, {}, w, h, out.data()));
    } else {
      auto exact = scene::resampleRegion(*img, {}, w, h);
      benchmark::DoNotOptimize(exact);
    }
  }
  state.SetLabel(std::string(fast ? "pixman" : "exact") +
                 (logo ? ", logo to a third" : ", background halved"));
}
BENCHMARK(BM_Startup_Scale)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Every iteration a fresh renderer: nothing decoded or scaled yet, as at launch.
void BM_Startup_FirstMenuFrame(benchmark::State& state) {
  benchgame::Game menu(0);  // on its menu
  size_t quads = 0;
  for (auto _ : state) {
    scene::OffscreenRenderer r({480, 800});
    r.draw(menu.hw().world());
    quads = r.lastQuadCount();
    benchmark::DoNotOptimize(quads);
  }
  state.counters["quads"] = static_cast<double>(quads);
  state.SetLabel(quads > 0 ? "menu page, cold cache" : "MENU NOT SHOWN");
}
BENCHMARK(BM_Startup_FirstMenuFrame)->Unit(benchmark::kMillisecond);

}  // namespace
