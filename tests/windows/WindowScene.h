#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "platform/PhoneInterface.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/SoundPrefabs.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/core/Handlers.h"
#include "scene/sound/Audio.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "support/Journal.h"
#include "support/SceneHarness.h"
#include "windows/WindowsBase.h"

namespace windows_test {

inline const std::string kButtonClip = prefabs::effectClip(1);
inline const std::string kRecordClip = prefabs::effectClip(7);

using testsupport::journal;
using testsupport::Journal;
using testsupport::note;

// The board page as the windows meet it: the reports and the two prompts.
class BoardProbe : public PageInterface {
 public:
  void HandleResume(const scene::ParamsPtr& p) {
    note("HandleResume " + (p ? p->getString("Type", "<none>") : std::string("<no table>")));
  }
  void CloseOverWin() { note("CloseOverWin"); }
  void CloseCompletedHandle() { note("CloseCompletedHandle"); }
  void closeNewRecord() { note("closeNewRecord"); }
  void showTuijianApp(const scene::ParamsPtr& p) {
    testsupport::notePrompt(pagecall::showTuijianApp, p);
  }
  void ShowPopUpRate(const scene::ParamsPtr& p) {
    testsupport::notePrompt(pagecall::ShowPopUpRate, p);
  }
  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable t(
        PageInterface::handlers(),
        {scene::handler<&BoardProbe::HandleResume>(pagecall::HandleResume),
         scene::handler<&BoardProbe::CloseOverWin>(pagecall::CloseOverWin),
         scene::handler<&BoardProbe::CloseCompletedHandle>(pagecall::CloseCompletedHandle),
         scene::handler<&BoardProbe::closeNewRecord>(pagecall::closeNewRecord),
         scene::handler<&BoardProbe::showTuijianApp>(pagecall::showTuijianApp),
         scene::handler<&BoardProbe::ShowPopUpRate>(pagecall::ShowPopUpRate)});
    return &t;
  }
};

// A board page with its controller, sound player, promotion icon and bridge, the window
// templates, and a camera so presses land where a player would tap.
struct WindowScene : testsupport::SceneHarness {
  // Declared in the derived class, so it is destroyed before the harness base and the scene that
  // the base holds.
  Journal log;
  BoardProbe* page = nullptr;

  WindowScene()
      : SceneHarness({.layers = {"Default", std::string(prefabs::kGroundLayer),
                                 std::string(prefabs::kWinLayer)}}) {
    log.countPlays(audio, kButtonClip);
    journal = &log;
    prefabs::registerEffectPrefabs(w);
    prefabs::registerWindowPrefabs(w);

    scene::Node* c = &control->node();
    scene::Node* ads = w.createNode("FlowAds", c);
    ads->addComponent<testsupport::FlowAdsProbe>();
    control->FlowAdsObject = ads;
    GameData::GameInterface =
        w.createNode("AndroidManager")->addComponent<testsupport::BridgeProbe>();
    page = w.createNode("MainPage", c)->addComponent<BoardProbe>();
    page->OnInit(*control, GameControl::MAIN_INDEX);
    hw.step();  // components start
  }
  ~WindowScene() { journal = nullptr; }
  WindowScene(const WindowScene&) = delete;
  WindowScene& operator=(const WindowScene&) = delete;

  // A window from its template, owned by the page, as the board opens one.
  template <class W>
  W* open(std::string_view link) {
    scene::Node* n = w.instantiate(link, &page->node());
    W* win = n ? n->getComponent<W>() : nullptr;
    // Set before the caller runs init, so the window has an owner to report to. Starting the
    // window is left to the caller, since init takes different arguments per window.
    if (win) win->Game = page;
    return win;
  }
};

}  // namespace windows_test
