#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "platform/PhoneInterface.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/core/Handlers.h"
#include "scene/sound/Audio.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "support/SceneHarness.h"
#include "windows/WindowsBase.h"

namespace windows_test {

inline const std::string kButtonClip = "sound/effect_1.wav";
inline const std::string kRecordClip = "sound/effect_7.wav";

// Everything that reaches the outside world, in order, each with how many button sounds had
// played when it happened.
struct Journal {
  struct Entry {
    std::string what;
    size_t buttonSounds;
  };
  std::vector<Entry> entries;
  std::shared_ptr<scene::RecordingAudio> audio;

  size_t buttonSounds() const {
    size_t n = 0;
    for (const auto& p : audio->plays) n += p.clip == kButtonClip ? 1u : 0u;
    return n;
  }
  void add(std::string what) { entries.push_back({std::move(what), buttonSounds()}); }
  size_t count(const std::string& what) const {
    size_t n = 0;
    for (const auto& e : entries) n += e.what == what ? 1u : 0u;
    return n;
  }
  const Entry* find(const std::string& what) const {
    for (const auto& e : entries)
      if (e.what == what) return &e;
    return nullptr;
  }
};

inline Journal* journal = nullptr;
inline void note(std::string what) {
  if (journal) journal->add(std::move(what));
}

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
    note(std::string("showTuijianApp ") + (p && !p->getBool("value", true) ? "false" : "?"));
  }
  void ShowPopUpRate(const scene::ParamsPtr& p) {
    note(std::string("ShowPopUpRate ") + (p && !p->getBool("value", true) ? "false" : "?"));
  }
  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable t(
        PageInterface::handlers(),
        {scene::handler<&BoardProbe::HandleResume>("HandleResume"),
         scene::handler<&BoardProbe::CloseOverWin>("CloseOverWin"),
         scene::handler<&BoardProbe::CloseCompletedHandle>("CloseCompletedHandle"),
         scene::handler<&BoardProbe::closeNewRecord>("closeNewRecord"),
         scene::handler<&BoardProbe::showTuijianApp>("showTuijianApp"),
         scene::handler<&BoardProbe::ShowPopUpRate>("ShowPopUpRate")});
    return &t;
  }
};

class FlowAdsProbe : public scene::Component {
 public:
  void ShowFlowAds(const scene::ParamsPtr& p) {
    note("ShowFlowAds " + std::to_string(p ? p->getInt("x") : -1) + "," +
         std::to_string(p ? p->getInt("y") : -1));
  }
  void HideFlowAds() { note("HideFlowAds"); }
  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable t(nullptr,
                                       {scene::handler<&FlowAdsProbe::ShowFlowAds>("ShowFlowAds"),
                                        scene::handler<&FlowAdsProbe::HideFlowAds>("HideFlowAds")});
    return &t;
  }
};

class BridgeProbe : public PhoneInterface {
 public:
  void ShowLeaderBoard() override { note("ShowLeaderBoard"); }
  void ShowMoreGame() override { note("ShowMoreGame"); }
  void ShowInterstitial() override { note("ShowInterstitial"); }
};

// A board page with its controller, sound player, promotion icon and bridge, the window
// templates, and a camera so presses land where a player would tap.
struct WindowScene : testsupport::SceneHarness {
  Journal log;
  BoardProbe* page = nullptr;

  WindowScene()
      : SceneHarness({.layers = {"Default", std::string(prefabs::kGroundLayer),
                                 std::string(prefabs::kWinLayer)}}) {
    log.audio = audio;
    journal = &log;
    prefabs::registerEffectPrefabs(w);
    prefabs::registerWindowPrefabs(w);

    scene::Node* c = &control->node();
    scene::Node* ads = w.createNode("FlowAds", c);
    ads->addComponent<FlowAdsProbe>();
    control->FlowAdsObject = ads;
    GameData::GameInterface = w.createNode("AndroidManager")->addComponent<BridgeProbe>();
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
    if (win) win->Game = page;
    return win;
  }
};

}  // namespace windows_test
