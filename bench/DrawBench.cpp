// Draw cost with the offscreen software renderer at the 480 x 800 design screen: 2,000 gem
// sprites of 58 x 58 pixels, the way a board and its effects draw without a GPU.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Files.h"
#include "scene/Node.h"
#include "scene/RenderOffscreen.h"
#include "scene/World.h"

namespace {

struct SpriteScene {
  scene::World world;
  std::vector<scene::Node*> sprites;
  bool art = false;

  SpriteScene(int count, int rotatedEvery) {
    world.setScreenSize({480, 800});
    scene::Node* cam = world.createNode("Camera");
    cam->setLocalPosition({0, 0, -10});
    auto* c = cam->addComponent<scene::Camera>();
    c->setOrthographicSize(4);
    c->setAspect(0.6f);
    world.setMainCamera(c);
    const auto probe = scene::resourcePath("art/gems/gem_1.png");
    art = probe && scene::fileExists(*probe);
    for (int i = 0; i < count; ++i) {
      scene::Node* n = world.createNode("gem");
      const int col = i % 8, row = (i / 8) % 13;
      n->setLocalPosition(
          {-2.03f + 0.58f * static_cast<float>(col), 3.5f - 0.58f * static_cast<float>(row), 0});
      scene::Drawable& d = n->addDrawable();
      d.setTexture("art/gems/gem_" + std::to_string(i % 7 + 1) + ".png");
      d.setSize({0.58f, 0.58f});
      if (rotatedEvery > 0 && i % rotatedEvery == 0) n->setLocalRotation(30);
      sprites.push_back(n);
    }
  }
};

void run(benchmark::State& state, int rotatedEvery, bool moving) {
  SpriteScene s(static_cast<int>(state.range(0)), rotatedEvery);
  scene::OffscreenRenderer r({480, 800});
  r.draw(s.world);  // decode and prescale once, as the first frame of a page does
  float phase = 0;
  for (auto _ : state) {
    if (moving) {
      phase = phase > 0 ? 0 : 0.01f;
      for (scene::Node* n : s.sprites) {
        scene::Vec3 p = n->localPosition();
        p.x += phase > 0 ? 0.01f : -0.01f;
        n->setLocalPosition(p);
      }
    }
    r.draw(s.world);
    benchmark::DoNotOptimize(r.lastQuadCount());
  }
  state.counters["quads"] = static_cast<double>(r.lastQuadCount());
  state.SetLabel(s.art ? "gem art" : "NO ART FOUND: solid quads");
}

void BM_Draw_StillSprites(benchmark::State& state) {
  run(state, 0, false);
}
void BM_Draw_MovingSprites(benchmark::State& state) {
  run(state, 0, true);
}
void BM_Draw_TenthRotated(benchmark::State& state) {
  run(state, 10, false);
}
void BM_Draw_EmptyFrame(benchmark::State& state) {
  run(state, 0, false);
}

BENCHMARK(BM_Draw_StillSprites)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_MovingSprites)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_TenthRotated)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_EmptyFrame)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
