#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardEffects.h"
#include "board/BombExplosion.h"
#include "board/Cell.h"
#include "board/FieldShaker.h"
#include "board/GameConfig.h"
#include "board/Laser.h"
#include "display/HandlerNames.h"
#include "display/ScreenAdaptation.h"
#include "prefabs/BoardEffectPrefabs.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/GemPrefabs.h"
#include "scene/core/Handlers.h"
#include "scene/core/Node.h"
#include "scene/host/TestDriver.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "support/SceneHarness.h"

namespace boardfx_test {

// The board page's share of the effects, forwarded the way the board page forwards them.
class EffectsPage : public PageInterface {
 public:
  std::string Laser_link{prefabs::kLaserLink};
  std::string BombExplosion_Link{prefabs::kBombExplosionLink};
  std::string Shaker_link{prefabs::kShakerLink};
  scene::Ref<scene::Node> ShakerParent;
  std::vector<scene::Ref<FieldShaker>> m_shakers;
  // Cleared to stand for a page whose list is gone.
  bool hasShakerList = true;
  int releases = 0;

  void addShaker() { BoardEffects::addShaker(*this, Shaker_link, ShakerParent.get(), m_shakers); }
  void releaseShaker(const scene::ParamsPtr& p) {
    ++releases;
    scene::ObjectRef ref = p ? p->getRef(FieldShaker::kShakerKey) : scene::ObjectRef();
    BoardEffects::releaseShaker(hasShakerList ? &m_shakers : nullptr,
                                dynamic_cast<FieldShaker*>(ref.get()));
  }
  void addBombatPos(const scene::ParamsPtr& p) {
    const scene::Vec3* v = p ? p->getIf<scene::Vec3>("pos") : nullptr;
    if (v) BoardEffects::addBombatPos(node(), BombExplosion_Link, v->x, v->y);
  }
  // The gem's other reports are not this page's concern here.
  void ignore() {}

  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable t(
        PageInterface::handlers(),
        {scene::handler<&EffectsPage::addShaker>(pagecall::addShaker),
         scene::handler<&EffectsPage::releaseShaker>(pagecall::releaseShaker),
         scene::handler<&EffectsPage::addBombatPos>(pagecall::addBombatPos),
         scene::handler<&EffectsPage::ignore>(pagecall::cellMoveHandler),
         scene::handler<&EffectsPage::ignore>(pagecall::cellDetonationHandler),
         scene::handler<&EffectsPage::ignore>(pagecall::cellFallHandler),
         scene::handler<&EffectsPage::ignore>(pagecall::resetHint)});
    return &t;
  }
};

// Reads what it watches after every frame's updates, before destroyed objects go: the frame
// in which an effect ends is still seen.
class Watcher : public scene::Component {
 public:
  std::function<void()> onLate;
  void lateUpdate() override {
    if (onLate) onLate();
  }
};

// A controller with its camera (and the camera's adaptation), a board page with a shaker
// parent and a field, every template the effects and gems use.
struct BoardFxScene : testsupport::SceneHarness {
  static constexpr double kFrame = 1.0 / 60.0;
  EffectsPage* page = nullptr;
  scene::Node* field = nullptr;
  Watcher* watcher = nullptr;

  BoardFxScene()
      : SceneHarness({.layers = {"Default", "GroundLayer", std::string(prefabs::kEffectLayer)},
                      .eases = false,
                      .adaptation = true}) {
    prefabs::registerEffectPrefabs(w);
    prefabs::registerGemPrefabs(w);
    prefabs::registerBoardEffectPrefabs(w);
    page = w.createNode("MainPage", &control->node())->addComponent<EffectsPage>();
    page->OnInit(*control, GameControl::MAIN_INDEX);
    field = w.createNode("GameField", &page->node());
    page->ShakerParent = w.createNode("ShakerParent", &page->node());
    // Last in tree order, so it sees every effect's step of the frame.
    watcher = w.createNode("Watcher")->addComponent<Watcher>();
    hw.step(1, kFrame);
  }

  Cell* gem(int type, float x, float y) {
    scene::Node* n = w.instantiate(prefabs::kCellLink, field);
    Cell* c = n ? n->getComponent<Cell>() : nullptr;
    if (!c) return nullptr;
    c->Game = page;
    c->init(type, x, y);
    return c;
  }

  // Camera height against its start, in design units downward.
  float camDown(float startY) const { return (startY - camera->position().y) * 100; }
};

inline float colX(int j) {
  return static_cast<float>(GameConfig::FIELD_OFFSET_X + j * GameConfig::CELL_SIZE);
}
inline float rowY(int i) {
  return static_cast<float>(GameConfig::FIELD_OFFSET_Y + i * GameConfig::CELL_SIZE);
}

}  // namespace boardfx_test
