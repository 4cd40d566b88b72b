#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/ScreenAdaptation.h"
#include "levels/LevelConfig.h"
#include "platform/PhoneInterface.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/PagePrefabs.h"
#include "prefabs/SoundPrefabs.h"
#include "scene/core/Camera.h"
#include "scene/core/Handlers.h"
#include "scene/host/TestDriver.h"
#include "scene/sound/Audio.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "sound/MusicManage.h"
#include "sound/SoundManage.h"
#include "support/Journal.h"
#include "support/SceneHarness.h"
#include "support/StandInPage.h"
#include "text/GameScoreScript.h"
#include "text/Num.h"
#include "text/UFont.h"

namespace pages_test {

inline const std::string kButtonClip = prefabs::effectClip(1);

using testsupport::journal;
using testsupport::Journal;
using testsupport::note;

inline const std::string kPlayButton = "play " + kButtonClip;
inline const std::string kPlayButtonMuted = "play " + kButtonClip + " muted";

// The controller with the real menu, help and high-score templates in their slots, probes in
// the level-map and board slots, both sound players, the promotion icon and a bridge; a camera
// fitted to the screen, so taps land where a player's would.
struct PageScene : testsupport::SceneHarness {
  Journal log;

  explicit PageScene(scene::ScreenSize screen = {480, 800})
      : SceneHarness({.screen = screen,
                      .layers = {"Default", std::string(prefabs::kPageLayer)},
                      .adaptation = true,
                      .device = std::make_shared<testsupport::JournalAudio>()}) {
    journal = &log;
    prefabs::registerEffectPrefabs(w);
    prefabs::registerPagePrefabs(w);
    registerSlots();

    scene::Node* c = &control->node();
    adaptation->init();
    control->Music = w.instantiate(prefabs::kMusicLink, c)->getComponent<MusicManage>();
    scene::Node* ads = w.createNode("FlowAds", c);
    ads->addComponent<testsupport::FlowAdsProbe>();
    control->FlowAdsObject = ads;
    control->Pages = {"MenuSlot", "LevelSlot", "HelpSlot", "HighSlot", "MainSlot"};
    GameData::GameInterface =
        w.createNode("AndroidManager")->addComponent<testsupport::BridgeProbe>();
  }
  ~PageScene() { journal = nullptr; }
  PageScene(const PageScene&) = delete;
  PageScene& operator=(const PageScene&) = delete;

  // The menu as start-up shows it: no slide, initialised at once, started next frame.
  void launch() {
    GameControl::GAME_STATE = GameControl::MENU_INDEX;
    control->MoveScene("Come", scene::makeParams());
    hw.step();
  }
  // The menu, then a slide to the page of `index` the way its button asks for it.
  void reach(int index) {
    launch();
    if (index == GameControl::MENU_INDEX) return;
    control->GoToPage(index, nullptr);
    hw.run(0.6);
  }

  scene::Node* page() const { return control->CurGameView.get(); }
  template <class P>
  P* pageAs() const {
    return page() ? page()->getComponent<P>() : nullptr;
  }
  scene::Node* part(std::string_view name) const {
    return page() ? page()->findDeep(name) : nullptr;
  }

  // On a screen the camera was fitted to: at the pixel the camera shows the node's centre at.
  void tapOnScreen(const scene::Node& n) {
    const scene::Vec2 at = w.mainCamera()->worldToScreen(n.position());
    w.pointerDown(at);
    hw.step();
    w.pointerUp(at);
    hw.step();
  }

 private:
  void registerSlots() {
    const auto real = [](std::string slot, std::string_view link) {
      return [slot, link](scene::World& world, scene::Node& parent) -> scene::Node* {
        note("open " + slot);
        scene::Node* n = world.instantiate(link, &parent);
        if (n) n->addComponent<testsupport::PromptProbe>();
        return n;
      };
    };
    const auto probe = [](std::string slot) {
      return [slot](scene::World& world, scene::Node& parent) {
        note("open " + slot);
        scene::Node* n = world.createNode(slot, &parent);
        n->addComponent<testsupport::StandInPage>();  // the level map, the board
        return n;
      };
    };
    w.registerTemplate("MenuSlot", real("MenuSlot", prefabs::kMenuPageLink));
    w.registerTemplate("LevelSlot", probe("LevelSlot"));
    w.registerTemplate("HelpSlot", real("HelpSlot", prefabs::kHelpPageLink));
    w.registerTemplate("HighSlot", real("HighSlot", prefabs::kHighPageLink));
    w.registerTemplate("MainSlot", probe("MainSlot"));
  }
};

// The text a caption shows, read back from its glyph objects (spaces draw nothing).
inline std::string captionOf(const scene::Node& holder) {
  const UFont* f = holder.getComponentInChildren<UFont>();
  if (!f) return "<none>";
  std::string s;
  for (size_t i = 0; i < f->node().childCount(); ++i) s += f->node().child(i)->name();
  return s;
}

// The number a display shows, read back from its visible digit positions.
inline long shownNumber(const GameScoreScript& g) {
  long v = 0;
  long place = 1;
  for (const auto& r : g.NumList) {
    if (r && (r->visible || place == 1)) v += r->currentNum * place;
    place *= 10;
  }
  return v;
}

}  // namespace pages_test
