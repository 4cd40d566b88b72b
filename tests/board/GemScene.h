#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/Cell.h"
#include "board/GameConfig.h"
#include "display/HandlerNames.h"
#include "prefabs/GemPrefabs.h"
#include "prefabs/SoundPrefabs.h"
#include "scene/core/Handlers.h"
#include "scene/core/Node.h"
#include "scene/host/TestDriver.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "support/SceneHarness.h"

namespace gems_test {

// The board page as a gem meets it: every report, in order.
class BoardProbe : public PageInterface {
 public:
  std::vector<std::string> calls;
  std::vector<scene::Vec3> blasts;
  // Set to dispose the reporting gem from inside cellDetonationHandler, as the board does.
  scene::Ref<Cell> disposeOnDetonation;
  // Likewise from inside addBombatPos.
  scene::Ref<Cell> disposeOnBlast;

  void cellMoveHandler() { calls.emplace_back("cellMoveHandler"); }
  void cellDetonationHandler() {
    calls.emplace_back("cellDetonationHandler");
    if (Cell* c = disposeOnDetonation.get()) c->Dispose();
  }
  void cellFallHandler() { calls.emplace_back("cellFallHandler"); }
  void resetHint() { calls.emplace_back("resetHint"); }
  void addShaker() { calls.emplace_back("addShaker"); }
  void addBombatPos(const scene::ParamsPtr& p) {
    calls.emplace_back("addBombatPos");
    if (const scene::Vec3* v = p ? p->getIf<scene::Vec3>("pos") : nullptr) blasts.push_back(*v);
    if (Cell* c = disposeOnBlast.get()) c->Dispose();
  }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& c : calls) n += c == name ? 1u : 0u;
    return n;
  }
  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable t(
        PageInterface::handlers(),
        {scene::handler<&BoardProbe::cellMoveHandler>(pagecall::cellMoveHandler),
         scene::handler<&BoardProbe::cellDetonationHandler>(pagecall::cellDetonationHandler),
         scene::handler<&BoardProbe::cellFallHandler>(pagecall::cellFallHandler),
         scene::handler<&BoardProbe::resetHint>(pagecall::resetHint),
         scene::handler<&BoardProbe::addShaker>(pagecall::addShaker),
         scene::handler<&BoardProbe::addBombatPos>(pagecall::addBombatPos)});
    return &t;
  }
};

// A board page with its controller and sound player, the gem templates, a field and a camera.
// Frames are 0.025 s by default, so an explosion sheet steps once per tick.
struct GemScene : testsupport::SceneHarness {
  static constexpr double kTick = 0.025;
  BoardProbe* page = nullptr;
  scene::Node* field = nullptr;

  GemScene()
      : SceneHarness({.layers = {"Default", std::string(prefabs::kEffectLayer)}, .eases = false}) {
    prefabs::registerGemPrefabs(w);
    page = w.createNode("MainPage", &control->node())->addComponent<BoardProbe>();
    page->OnInit(*control, GameControl::MAIN_INDEX);
    field = w.createNode("GameField", &page->node());
    hw.step(1, kTick);
  }

  // A gem as the board makes one: from the template under the field, then init.
  Cell* gem(int type, float x = 240, float y = 400) {
    scene::Node* n = w.instantiate(prefabs::kCellLink, field);
    Cell* c = n ? n->getComponent<Cell>() : nullptr;
    if (!c) return nullptr;
    c->Game = page;
    c->init(type, x, y);
    return c;
  }

  // One board tick: a frame, then the gem's step, as the board's handler does.
  // The handle is read after the frame, as the board reads its grid.
  void tick(const scene::Ref<Cell>& c) {
    hw.step(1, kTick);
    if (Cell* g = c.get()) g->enterFrame();
  }
};

inline std::string clipOf(int id) {
  return prefabs::effectClip(id);
}

inline const std::string& texOf(const scene::Node* n) {
  static const std::string none;
  return n && n->drawable() ? n->drawable()->texture() : none;
}

}  // namespace gems_test
