// The frame floors: what pixman alone takes to paint the game's own art at 480 x 800, with
// every picture already at its drawn size. The game's frame benchmarks are read against these
// (bench/ratios.py prints the ratios).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FloorArt.h"
#include "scene/storage/Files.h"

namespace {

constexpr int kWidth = 480, kHeight = 800, kGem = 58;
constexpr int kBoardX = 8, kBoardY = 208;

struct Layer {
  floorart::Picture picture;
  int x = 0, y = 0;
};

floorart::Picture fitted(const std::string& name, int w, int h) {
  const auto path = scene::resourcePath("art/" + name);
  floorart::Picture full = floorart::load(path.value_or(""));
  floorart::Picture out = floorart::scaled(full, w, h);
  floorart::release(full);
  return out;
}

struct FloorBoard {
  pixman_image_t* target =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, kWidth * 4);
  std::vector<Layer> layers;
  std::vector<floorart::Picture> selector;
  bool art = true;

  FloorBoard() {
    layers.push_back({fitted("board/background.png", kWidth, kHeight), 0, 0});
    layers.push_back({fitted("board/field_frame.png", 480, 480), 0, 200});
    for (int i = 0; i < 64; ++i)
      layers.push_back({fitted("gems/gem_" + std::to_string(i % 7 + 1) + ".png", kGem, kGem),
                        kBoardX + kGem * (i % 8), kBoardY + kGem * (i / 8)});
    for (int k = 0; k < 6; ++k) selector.push_back(fitted("gems/selector.png", kGem + k, kGem + k));
    for (const Layer& l : layers) art = art && l.picture.image;
    for (const auto& sel : selector) art = art && sel.image;
  }
  ~FloorBoard() {
    for (Layer& l : layers) floorart::release(l.picture);
    for (auto& s : selector) floorart::release(s);
    pixman_image_unref(target);
  }
  FloorBoard(const FloorBoard&) = delete;
  FloorBoard& operator=(const FloorBoard&) = delete;

  // Every layer that meets the rectangle, clipped to it; the first one copied, the rest blended.
  void paint(int x, int y, int w, int h) {
    for (size_t i = 0; i < layers.size(); ++i) {
      const Layer& l = layers[i];
      const int x0 = std::max(x, l.x), y0 = std::max(y, l.y);
      const int x1 = std::min(x + w, l.x + l.picture.width),
                y1 = std::min(y + h, l.y + l.picture.height);
      if (x0 >= x1 || y0 >= y1 || !l.picture.image) continue;
      pixman_image_composite32(i == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, l.picture.image, nullptr,
                               target, x0 - l.x, y0 - l.y, 0, 0, x0, y0, x1 - x0, y1 - y0);
    }
  }
};

// An empty whole frame: the output cleared.
void BM_Floor_EmptyFrame(benchmark::State& state) {
  pixman_image_t* target =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, kWidth * 4);
  const pixman_color_t black{0, 0, 0, 0xffff};
  const pixman_box32_t all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    pixman_image_fill_boxes(PIXMAN_OP_SRC, target, &black, 1, &all);
    benchmark::DoNotOptimize(pixman_image_get_data(target));
  }
  pixman_image_unref(target);
}
BENCHMARK(BM_Floor_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The board painted whole: background, frame, 64 gems.
void BM_Floor_BoardRedraw(benchmark::State& state) {
  FloorBoard b;
  if (!b.art) {
    state.SkipWithError("no generated art");
    return;
  }
  for (auto _ : state) {
    b.paint(0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(pixman_image_get_data(b.target));
  }
  state.SetLabel("board art");
}
BENCHMARK(BM_Floor_BoardRedraw)->Unit(benchmark::kMicrosecond);

// One frame of a hint pulsing: two squares painted again, the selector over the first at its
// size of the moment.
void BM_Floor_HintPulse(benchmark::State& state) {
  FloorBoard b;
  if (!b.art) {
    state.SkipWithError("no generated art");
    return;
  }
  b.paint(0, 0, kWidth, kHeight);
  const int x = kBoardX + kGem * 3 - 3, y = kBoardY + kGem * 2 - 3, w = 2 * kGem + 6, h = kGem + 6;
  size_t step = 0;
  for (auto _ : state) {
    const size_t k = step++ % 10;
    const floorart::Picture& sel = b.selector[k <= 5 ? k : 10 - k];
    b.paint(x, y, w, h);
    pixman_image_composite32(PIXMAN_OP_OVER, sel.image, nullptr, b.target, 0, 0, 0, 0,
                             kBoardX + kGem * 3 + kGem / 2 - sel.width / 2,
                             kBoardY + kGem * 2 + kGem / 2 - sel.height / 2, sel.width, sel.height);
    benchmark::DoNotOptimize(pixman_image_get_data(b.target));
  }
  state.SetLabel("board art, two squares");
}
BENCHMARK(BM_Floor_HintPulse)->Unit(benchmark::kMicrosecond);

}  // namespace
