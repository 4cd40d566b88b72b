#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "board/GameConfig.h"
#include "display/GameButton.h"
#include "platform/ContentServer.h"
#include "platform/Popup.h"
#include "platform/PromoScene.h"
#include "platform/UHttp.h"
#include "prefabs/PopupPrefabs.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/host/Device.h"
#include "shell/PageScene.h"
#include "support/ServiceTestSupport.h"
#include "windows/WindowsBase.h"

namespace prompts_test {

inline const std::string kIcon = "star_drift";
inline const std::string kApp = "com.maker.stardrift";
inline const std::string kIconPath = "/images/icon/star_drift.png";

// The real pages with the real prompt templates, a content server for the app icon, a fresh
// data folder and a local clock the test sets. The menu is up; its own prompt request on arrival
// found the random gate shut (tuijian_Rate 0).
struct PromptScene {
  services_test::TempDir tmp;
  ContentServer server;
  pages_test::PageScene s;
  std::string savedDataFolder = UHttp::DataFolder();
  scene::LocalDateTime clock;

  PromptScene() {
    UHttp::SetDataFolder(tmp.file("data"));
    clock.month = 6;
    clock.day = 15;
    clock.hour = 12;
    scene::setLocalDateTimeProvider([this] { return clock; });
    scene::WebLimits limits;
    limits.connectTimeout = std::chrono::seconds(2);
    limits.stallTimeout = std::chrono::seconds(2);
    platform::setWebLimits(s.w, limits);
    s.w.setSortingLayers({"Default", std::string(prefabs::kPageLayer),
                          std::string(prefabs::kWinLayer), winImageload::LAYER});
    prefabs::registerPopupPrefabs(s.w);
    GameData::ServerHost = server.base();
    s.launch();
    // Everything that lets a prompt through, unless a test says otherwise.
    GameData::NetAvailable = 1;
    GameData::Platform = GameConfig::IPHONE;
    GameData::RateAppId = "rate.app";
    GameData::tuijian_Rate = 10;
  }
  ~PromptScene() {
    scene::setLocalDateTimeProvider(nullptr);
    UHttp::SetDataFolder(savedDataFolder);
  }
  PromptScene(const PromptScene&) = delete;
  PromptScene& operator=(const PromptScene&) = delete;

  PageInterface* page() const { return s.pageAs<PageInterface>(); }
  Popup* popup() const {
    PageInterface* p = page();
    scene::Node* n = p ? p->PopupObj.get() : nullptr;
    return n ? n->getComponent<Popup>() : nullptr;
  }
  void configureApp() {
    GameData::tujian_icon = kIcon;
    GameData::tujian_appId = kApp;
    server.put(kIconPath, promo_test::iconPng());
  }
  size_t iconRequests() const {
    size_t n = 0;
    for (const auto& p : server.requested()) n += p == kIconPath ? 1u : 0u;
    return n;
  }
  // Frames with a short real sleep between them, until done() or the frames run out.
  bool waitFor(const std::function<bool()>& done, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
      s.hw.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // The button of a row of the open prompt, by the name it reports.
  scene::Node* button(const std::string& name) const {
    Popup* p = popup();
    if (!p) return nullptr;
    for (const auto& r : p->ObjAry) {
      auto* b = r ? r->getComponent<wincenterbutton>() : nullptr;
      if (b && b->ButtonName == name && b->ButtonBG) return &b->ButtonBG->node();
    }
    return nullptr;
  }
  // Taps a button once the prompt has entered and lets the prompt leave.
  bool press(const std::string& name) {
    s.hw.run(0.5);
    scene::Node* b = button(name);
    if (!b) return false;
    s.tapOn(*b);
    s.hw.run(0.6);
    return true;
  }
};

}  // namespace prompts_test
