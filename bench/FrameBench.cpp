// One frame of 10,000 display objects whose named handler fires every frame.
#include <benchmark/benchmark.h>

#include "display/BaseSprite.h"
#include "scene/core/Node.h"
#include "scene/host/TestDriver.h"

namespace {

// Times one world step in which each node's BaseSprite calls a Counter on that node by handler
// name. The first Counter's tally is reported as calls per frame, so handlers that did not fire
// show up in the result.
class Counter : public scene::Component {
 public:
  long ticks = 0;
  void enterframe() { ++ticks; }
  const scene::HandlerTable* handlers() const override {
    // Built on the first call and shared by all Counters, so the returned pointer stays valid.
    static const scene::HandlerTable table(nullptr,
                                           {scene::handler<&Counter::enterframe>("enterframe")});
    return &table;
  }
};

void BM_FrameOfTickingObjects(benchmark::State& state) {
  scene::HeadlessWorld hw;
  const int count = static_cast<int>(state.range(0));
  scene::Node* parent = hw.world().createNode("parent");
  std::vector<Counter*> counters;
  for (int i = 0; i < count; ++i) {
    scene::Node* n = parent->createChild("cell");
    auto* s = n->addComponent<BaseSprite>();
    counters.push_back(n->addComponent<Counter>());
    s->DalayTime = 0;
    s->onEnterFrame("enterframe");
  }
  // Keeps the first frame out of the timing, yet it ticks too, hence the + 1 below: 100 iterations
  // give 101 / 101 = 1.
  hw.step();
  for (auto _ : state) hw.step();
  state.counters["handler_calls_per_frame"] =
      static_cast<double>(counters.front()->ticks) / static_cast<double>(state.iterations() + 1);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameOfTickingObjects)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
