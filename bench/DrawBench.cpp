// Draw cost with the offscreen software renderer at the 480 x 800 design screen: 2,000 gem
// sprites of 58 x 58 pixels painted whole, the way a board and its effects draw without a GPU;
// then a board's worth of sprites over a background repainting only the damage while a few
// things move, and ten turning colour bombs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scene/core/Camera.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/storage/Files.h"

namespace {

// The game's 480 x 800 screen seen through its camera, 8 engine units tall.
void designCamera(scene::World& world) {
  world.setScreenSize({480, 800});
  scene::Node* cam = world.createNode("Camera");
  cam->setLocalPosition({0, 0, -10});
  auto* c = cam->addComponent<scene::Camera>();
  c->setOrthographicSize(4);
  c->setAspect(0.6f);
  world.setMainCamera(c);
}

struct SpriteScene {
  scene::World world;
  std::vector<scene::Node*> sprites;
  bool art = false;

  SpriteScene(int count, int rotatedEvery) {
    designCamera(world);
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
  r.setPartialRedraw(false);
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

// A still board: the background, the frame, 64 gems; what moves on it is added by each case.
struct BoardScene {
  scene::World world;
  std::vector<scene::Node*> gems;
  bool art = false;

  BoardScene() {
    designCamera(world);
    const auto probe = scene::resourcePath("art/gems/twirl_0.png");
    art = probe && scene::fileExists(*probe);
    sprite("art/board/background.png", {0, 0, 5}, {4.8f, 8});
    sprite("art/board/field_frame.png", {0, -0.4f, 4}, {4.8f, 4.8f});
    for (int i = 0; i < 64; ++i)
      gems.push_back(sprite("art/gems/gem_" + std::to_string(i % 7 + 1) + ".png",
                            {-2.03f + 0.58f * static_cast<float>(i % 8),
                             1.63f - 0.58f * static_cast<float>(i / 8), 0},
                            {0.58f, 0.58f}));
  }
  scene::Node* sprite(const std::string& texture, scene::Vec3 at, scene::Vec2 size) {
    scene::Node* n = world.createNode("sprite");
    n->setLocalPosition(at);
    scene::Drawable& d = n->addDrawable();
    d.setTexture(texture);
    d.setSize(size);
    return n;
  }
};

// One frame: the change, then the draw, as the game's loop does.
template <class Change>
void runBoard(benchmark::State& state, BoardScene& s, bool partial, Change change) {
  scene::OffscreenRenderer r({480, 800});
  r.setPartialRedraw(partial);
  r.draw(s.world);
  // A whole turn first, so the turned copies are made before timing.
  for (int i = 0; i < 360; ++i) {
    change(i);
    r.draw(s.world);
  }
  int frame = 0;
  uint64_t partialBefore = r.partialFrames();
  long long area = 0, repainted = 0;
  for (auto _ : state) {
    change(frame++);
    r.draw(s.world);
    benchmark::DoNotOptimize(r.lastQuadCount());
    // Counted, not timed: what each frame repainted.
    long long a = 0;
    for (const scene::PixelRect& rect : r.lastDamage()) a += rect.area();
    area += a;
    repainted += a > 0 || !r.lastWasPartial();
  }
  const double frames = static_cast<double>(std::max(frame, 1));
  state.counters["partial_share"] = static_cast<double>(r.partialFrames() - partialBefore) / frames;
  // Per frame, over every timed frame: a frame with nothing to repaint would time nothing.
  state.counters["damage_px"] = static_cast<double>(area) / frames;
  state.counters["repainted_share"] = static_cast<double>(repainted) / frames;
  state.SetLabel(s.art ? "board art" : "NO ART FOUND: solid quads");
}

// The hint: one selector pulsing over a gem, a pixel larger or smaller each frame (from the
// square's 58 to 63 pixels and back), so that every timed frame repaints it, as every frame the
// game draws for a pulse does.
void BM_Draw_BoardHintPulse(benchmark::State& state) {
  BoardScene s;
  scene::Node* hint = s.sprite("art/gems/selector.png", {-0.29f, 0.47f, -1}, {0.58f, 0.58f});
  runBoard(state, s, state.range(0) != 0, [&](int f) {
    const int step = f % 10;
    const float k = (58.0f + static_cast<float>(step <= 5 ? step : 10 - step)) / 58.0f;
    hint->setLocalScale({k, k, 1});
  });
}
// Ten colour bombs turning their three rings, a few degrees a frame each.
void BM_Draw_BoardTenTurningBombs(benchmark::State& state) {
  BoardScene s;
  std::vector<scene::Node*> rings;
  for (int b = 0; b < 10; ++b)
    for (int ring = 0; ring < 3; ++ring)
      rings.push_back(
          s.sprite("art/gems/twirl_" + std::to_string(ring) + ".png",
                   s.gems[static_cast<size_t>(b * 6 + 1)]->localPosition() + scene::Vec3{0, 0, -1},
                   {0.58f, 0.58f}));
  runBoard(state, s, state.range(0) != 0, [&](int f) {
    for (size_t i = 0; i < rings.size(); ++i)
      rings[i]->setLocalRotation(static_cast<float>((f * static_cast<int>(i % 3 + 2)) % 360));
  });
}

BENCHMARK(BM_Draw_BoardHintPulse)
    ->ArgName("damage_only")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_BoardTenTurningBombs)
    ->ArgName("damage_only")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_StillSprites)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_MovingSprites)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_TenthRotated)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_EmptyFrame)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
