// The board page under load: a tick with every gem falling, the swap search, the busiest
// frame of a bomb cascade drawn in software, and unpaced autoplay.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/FramePacing.h"
#include "board/BombExplosion.h"
#include "board/Cell.h"
#include "board/FieldShaker.h"
#include "board/GameConfig.h"
#include "board/Laser.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "effects/PopScore_style.h"
#include "levels/LevelConfig.h"
#include "levels/LevelPage.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/core/Node.h"
#include "scene/host/Device.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/storage/Files.h"
#include "scene/storage/Prefs.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"

#include "BenchGame.h"

namespace {

using benchgame::Game;

constexpr double kFrame = 1.0 / 60.0;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// --- One tick with 64 gems falling ----------------------------------------------------------

// Eight rows: every gem is still moving on every tick until the one where all land.
constexpr float kDrop = 8.0f * static_cast<float>(GameConfig::CELL_SIZE);

// Lifts every gem by kDrop and lets it fall back onto its own square, as if all 64 were new.
void armFall(MainPage::Board& b) {
  b.m_falled_cells.clear();
  for (int r = 0; r < b.m_rows_number; ++r) {
    for (int c = 0; c < b.m_cols_number; ++c) {
      Cell* g = b.cellAt(FieldIndex(r, c)).get();
      if (!g) continue;
      g->setY(g->y() - kDrop);
      g->fall(kDrop, 0);
      b.m_falled_cells.emplace_back(r, c);
    }
  }
  b.m_falled_cells_num = static_cast<int>(b.m_falled_cells.size());
}

void BM_Board_TickWith64GemsFalling(benchmark::State& state) {
  Game game(7);
  MainPage* page = game.openLevel(1);
  if (!page || !page->board.atRest()) {
    state.SkipWithError("level 1 did not open at rest");
    return;
  }
  MainPage::Board& b = page->board;
  armFall(b);
  const int falling = b.m_falled_cells_num;
  int64_t landings = 0;
  for (auto _ : state) {
    page->Update();
    if (b.m_falled_cells.empty()) {
      state.PauseTiming();
      ++landings;
      armFall(b);
      state.ResumeTiming();
    }
  }
  state.counters["gems_falling"] = falling;
  state.counters["ticks_per_fall"] =
      landings > 0 ? static_cast<double>(state.iterations()) / static_cast<double>(landings) : 0;
  state.SetItemsProcessed(state.iterations() * falling);
}
BENCHMARK(BM_Board_TickWith64GemsFalling)->Unit(benchmark::kMicrosecond);

// --- The swap search on a full board --------------------------------------------------------

void BM_Board_FillPossibleMoves(benchmark::State& state) {
  Game game(7);
  MainPage* page = game.openLevel(1);
  if (!page) {
    state.SkipWithError("level 1 did not open");
    return;
  }
  MainPage::Board& b = page->board;
  int gems = 0;
  for (int r = 0; r < b.m_rows_number; ++r)
    for (int c = 0; c < b.m_cols_number; ++c) gems += b.cellAt(FieldIndex(r, c)) ? 1 : 0;
  for (auto _ : state) {
    b.fillPossibleMoves();
    benchmark::DoNotOptimize(b.m_possible_moves.data());
  }
  state.counters["gems"] = gems;
  // Each swap is listed from both ends.
  state.counters["swaps"] = static_cast<double>(b.m_possible_moves.size() / 2);
}
BENCHMARK(BM_Board_FillPossibleMoves)->Unit(benchmark::kMicrosecond);

// --- The busiest frame: a bomb cascade, updated and drawn -----------------------------------

// Level 1's bricks (two hits, so the level does not end mid-cascade) with bonuses in column 3:
// the cross bomb swapped down to (3,3) reaches the line bombs at (0,3) and (5,3), the colour
// bomb at (7,3) and the bombs at (3,0) and (3,6); the line bombs reach the bombs at (0,0) and
// (5,7). Everything else is a random fill without lines.
std::string cascadeLevel() {
  std::vector<int> gem(64, GameConfig::EMPTY);
  auto at = [&](int r, int c) -> int& { return gem[static_cast<size_t>(r * 8 + c)]; };
  at(0, 3) = GameConfig::BOMB_2X;
  at(2, 3) = GameConfig::BOMB_4X;
  at(3, 0) = GameConfig::BOMB;
  at(3, 6) = GameConfig::BOMB;
  at(5, 3) = GameConfig::BOMB_2X;
  at(5, 7) = GameConfig::BOMB;
  at(0, 0) = GameConfig::BOMB;
  at(7, 3) = GameConfig::CELL3_BOMB;
  std::string out = "<cells>";
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const bool brick = r >= 2 && r <= 5 && c >= 2 && c <= 5;
      out += "<cl b=\"" + std::to_string(brick ? 2 : 0) + "\" c=\"" + std::to_string(at(r, c)) +
             "\"/>";
    }
  }
  return out + "</cells>";
}

struct CascadeRun {
  std::vector<double> frameMs;
  int score = 0;
  bool ok = false;
  // The most of each effect alive in one frame, and the most quads drawn.
  int lasers = 0;
  int blasts = 0;
  int shakers = 0;
  int popups = 0;
  size_t quads = 0;
};

template <class T>
int countChildren(const scene::Node& parent) {
  int n = 0;
  for (size_t i = 0; i < parent.childCount(); ++i)
    if (const scene::Node* c = parent.child(i); c && c->getComponent<T>()) ++n;
  return n;
}

// A fresh game on the cascade level, the same seed every time, then the swap through the
// pointer; every frame from the press until the board rests is stepped and drawn.
CascadeRun runCascade(scene::OffscreenRenderer& renderer) {
  CascadeRun out;
  Game game(11);
  if (!game.useLevelFile(1, "Cascade", cascadeLevel())) return out;
  MainPage* page = game.openLevel(1);
  if (!page || !page->board.atRest()) return out;
  MainPage::Board& b = page->board;
  const Cell* cross = b.cellAt(FieldIndex(2, 3)).get();
  if (!cross || cross->getType() != GameConfig::BOMB_4X) return out;
  renderer.draw(game.hw().world());  // the frame before, drawn as the game would

  const auto p = b.getPointFromIndex(FieldIndex(2, 3));
  const auto q = b.getPointFromIndex(FieldIndex(3, 3));
  const scene::Vec2 from{static_cast<float>(p.x), static_cast<float>(p.y)};
  const scene::Vec2 to{static_cast<float>(q.x), static_cast<float>(q.y)};
  auto frame = [&] {
    const Clock::time_point t0 = Clock::now();
    game.hw().step(1, kFrame);
    renderer.draw(game.hw().world());
    out.frameMs.push_back(msSince(t0));
    // Counted after the clock stops: what made this frame busy.
    const scene::Node& n = page->node();
    out.lasers = std::max(out.lasers, countChildren<Laser>(n));
    out.blasts = std::max(out.blasts, countChildren<BombExplosion>(n));
    out.popups = std::max(out.popups, countChildren<PopScore_style>(n));
    out.shakers = std::max(
        out.shakers, static_cast<int>(std::count_if(page->m_shakers.begin(), page->m_shakers.end(),
                                                    [](const auto& s) { return s.live(); })));
    out.quads = std::max(out.quads, renderer.lastQuadCount());
  };
  game.hw().press(from);
  frame();
  game.hw().drag(to);
  frame();
  game.hw().release(to);
  // A cascade far longer than this is a stuck board, not a busy one.
  for (int f = 0; f < 3000 && (out.frameMs.size() < 4 || !b.atRest()); ++f) frame();
  out.score = b.m_level_score;
  out.ok = b.atRest() && b.m_level_score > 0;
  return out;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  return v[k];
}

void BM_Board_CascadeFrame(benchmark::State& state) {
  scene::OffscreenRenderer renderer({480, 800});
  if (!renderer.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  // Once untimed, so the effects' art is decoded as in a game that has shown them before.
  if (!runCascade(renderer).ok) {
    state.SkipWithError("the cascade did not run to rest");
    return;
  }
  std::vector<double> all;
  CascadeRun last;
  for (auto _ : state) {
    const CascadeRun run = runCascade(renderer);
    if (!run.ok) {
      state.SkipWithError("the cascade did not run to rest");
      return;
    }
    all.insert(all.end(), run.frameMs.begin(), run.frameMs.end());
    last = run;
    // The time of an iteration is its busiest frame.
    state.SetIterationTime(*std::max_element(run.frameMs.begin(), run.frameMs.end()) / 1000.0);
  }
  state.counters["median_ms"] = percentile(all, 0.5);
  state.counters["p95_ms"] = percentile(all, 0.95);
  state.counters["worst_ms"] = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
  state.counters["frames"] = static_cast<double>(last.frameMs.size());
  // Frame 0 is the press; which frame of the last cascade was its busiest.
  state.counters["worst_at_frame"] = static_cast<double>(
      std::max_element(last.frameMs.begin(), last.frameMs.end()) - last.frameMs.begin());
  state.counters["score"] = last.score;
  state.counters["peak_lasers"] = last.lasers;
  state.counters["peak_blasts"] = last.blasts;
  state.counters["peak_shakers"] = last.shakers;
  state.counters["peak_popups"] = last.popups;
  state.counters["peak_quads"] = static_cast<double>(last.quads);
  const auto probe = scene::resourcePath("art/gems/gem_1.png");
  state.SetLabel(probe && scene::fileExists(*probe) ? "480x800 software, gem art"
                                                    : "NO ART FOUND: solid quads");
}
BENCHMARK(BM_Board_CascadeFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// --- A still board with its hint pulsing ----------------------------------------------------

// Level 1 left alone until the hint shows by itself: two selectors pulse, nothing else moves.
// One frame is what the game's loop does then: the frame's handlers and tweens, and a draw that
// repaints only what the pulse changed.
// Level 1 run until its hint shows on two gems of a board at rest, drawn all along so the
// scaled copies are made before timing; false (the benchmark skipped) when it does not.
bool runToTheHint(benchmark::State& state, Game& game, scene::OffscreenRenderer& renderer) {
  if (!renderer.ok()) {
    state.SkipWithError("no offscreen renderer");
    return false;
  }
  MainPage* page = game.openLevel(1);
  if (!page) {
    state.SkipWithError("level 1 did not open");
    return false;
  }
  // The hint comes by itself after 12 s without a move; a few pulses more.
  for (int f = 0; f < 14 * 60; ++f) {
    game.hw().step(1, kFrame);
    renderer.drawIfChanged(game.hw().world());
  }
  int hinted = 0;
  for (int i = 0; i < 64; ++i)
    if (const Cell* c = page->board.cellAt(FieldIndex(i % 8, i / 8)).get(); c && c->m_hinted)
      ++hinted;
  if (hinted != 2 || !page->board.atRest()) {
    state.SkipWithError("the hint did not show on two gems of a board at rest");
    return false;
  }
  return true;
}

void BM_Board_StillHintFrame(benchmark::State& state) {
  scene::OffscreenRenderer renderer({480, 800});
  Game game(3);
  if (!runToTheHint(state, game, renderer)) return;
  const uint64_t painted = renderer.paintedFrames();
  int64_t frames = 0;
  for (auto _ : state) {
    game.hw().step(1, kFrame);
    benchmark::DoNotOptimize(renderer.drawIfChanged(game.hw().world()));
    ++frames;
  }
  state.counters["painted_share"] = static_cast<double>(renderer.paintedFrames() - painted) /
                                    static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["quads"] = static_cast<double>(renderer.lastQuadCount());
}
BENCHMARK(BM_Board_StillHintFrame)->Unit(benchmark::kMicrosecond);

// A second of the hint paced as the desktop loop paces it, on the fake clock: how often the
// loop wakes (60 would mean the pulse no longer runs in batches) and what the second costs.
void BM_Board_HintSecondPaced(benchmark::State& state) {
  scene::OffscreenRenderer renderer({480, 800});
  Game game(3);
  if (!runToTheHint(state, game, renderer)) return;
  scene::World& world = game.hw().world();
  double clock = world.time() + kFrame;
  framepacing::Pacer pacer(clock);
  int64_t wakeups = 0, frames = 0;
  for (auto _ : state) {
    const double end = clock + 1.0;
    while (clock < end) {
      const double t = pacer.frameTime(clock);
      game.hw().clock().set(t);
      world.runFrame(t);
      ++frames;
      if (pacer.ranOwed()) continue;
      renderer.drawIfChanged(world);
      const scene::World::Wakes wakes = world.nextWakes();
      const framepacing::Wait wait = pacer.afterDraw(clock, &wakes);
      ++wakeups;
      clock = wait.until > pacer.next() ? std::max(wait.until, pacer.woke(wait.until)) : wait.until;
    }
  }
  const double seconds = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["wakeups_per_s"] = static_cast<double>(wakeups) / seconds;
  state.counters["frames_per_s"] = static_cast<double>(frames) / seconds;
}
BENCHMARK(BM_Board_HintSecondPaced)->Unit(benchmark::kMicrosecond);

// --- Unpaced headless autoplay ----------------------------------------------------------------

constexpr double kAutoplayBudgetFps = 5000;

void BM_Autoplay_Levels1To5(benchmark::State& state) {
  uint64_t frames = 0;
  double seconds = 0;
  int completed = 0;
  int played = 0;
  bool broken = false;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Game game(5);
      Autoplay play(game.hw().world(), {.first = 1, .last = 5, .seed = 5},
                    [](const std::string&) {});
      state.ResumeTiming();
      const Clock::time_point t0 = Clock::now();
      uint64_t n = 0;
      // A bound so a stuck level ends the run instead of hanging it.
      while (!play.done() && n < 2'000'000) {
        play.beforeFrame();
        game.hw().step(1, kFrame);
        ++n;
      }
      seconds += msSince(t0) / 1000.0;
      state.PauseTiming();
      frames += n;
      played = static_cast<int>(play.results().size());
      completed = static_cast<int>(std::count_if(play.results().begin(), play.results().end(),
                                                 [](const auto& r) { return r.completed; }));
      broken = broken || !play.done() || play.exitCode() != 0;
    }
    state.ResumeTiming();
  }
  const double fps = seconds > 0 ? static_cast<double>(frames) / seconds : 0;
  state.counters["frames_per_second"] = fps;
  state.counters["frames"] =
      static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["levels_played"] = played;
  state.counters["levels_completed"] = completed;
  state.counters["under_budget"] = fps < kAutoplayBudgetFps ? 1 : 0;
  std::string label =
      fps < kAutoplayBudgetFps ? "UNDER BUDGET of 5000 frames/s" : "budget 5000 frames/s met";
  if (broken) label += "; AUTOPLAY STUCK OR BROKE AN INVARIANT";
  state.SetLabel(label);
}
BENCHMARK(BM_Autoplay_Levels1To5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
