#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/ContentServer.h"
#include "platform/FlowAds.h"
#include "platform/UHttp.h"
#include "prefabs/PromoPrefabs.h"
#include "scene/render/Image.h"
#include "scene/render/RenderOffscreen.h"
#include "shell/PageScene.h"
#include "support/Screenshots.h"
#include "support/ServiceTestSupport.h"

namespace promo_test {

inline const std::string kIcon = "orbit_quest";
inline const std::string kApp = "com.maker.orbitquest";
inline const std::string kIconPath = "/images/icon/orbit_quest.png";

// A 40 x 40 picture in two colours, as PNG bytes.
inline std::string iconPng() {
  scene::Image image;
  image.width = 40;
  image.height = 40;
  image.rgba.resize(40u * 40u * 4u);
  for (std::size_t i = 0; i < 40u * 40u; ++i) {
    const bool left = (i % 40u) < 20u;
    image.rgba[i * 4 + 0] = left ? 40 : 230;
    image.rgba[i * 4 + 1] = left ? 200 : 90;
    image.rgba[i * 4 + 2] = 120;
    image.rgba[i * 4 + 3] = 255;
  }
  const std::vector<std::uint8_t> png = scene::encodePng(image);
  return std::string(png.begin(), png.end());
}

// The page scene with the real promotion icon in place of its probe, a content server that
// serves the icon's picture, a fresh data folder and the sync service's settings naming an app.
struct PromoScene {
  services_test::TempDir tmp;
  ContentServer server;
  pages_test::PageScene s;
  std::string savedDataFolder = UHttp::DataFolder();
  scene::Node* adsNode = nullptr;
  FlowAds* ads = nullptr;

  PromoScene() {
    UHttp::SetDataFolder(tmp.file("data"));
    GameData::ImageServiceHost = server.base();
    GameData::flowtujian_icon = kIcon;
    GameData::flowtui_appleId = kApp;
    GameData::NetAvailable = 1;
    server.put(kIconPath, iconPng());
    scene::WebLimits limits;
    limits.connectTimeout = std::chrono::seconds(2);
    limits.stallTimeout = std::chrono::seconds(2);
    platform::setWebLimits(s.w, limits);
    s.w.setSortingLayers({"Default", std::string(prefabs::kPageLayer), FlowAds::LAYER});
    prefabs::registerPromoPrefabs(s.w);
    place();
  }
  ~PromoScene() { UHttp::SetDataFolder(savedDataFolder); }
  PromoScene(const PromoScene&) = delete;
  PromoScene& operator=(const PromoScene&) = delete;

  // A new icon object linked to the controller, as the game's scene makes it; started.
  void place() {
    if (adsNode) adsNode->destroy();
    adsNode = s.w.instantiate(prefabs::kFlowAdsLink, &s.control->node());
    ads = adsNode ? adsNode->getComponent<FlowAds>() : nullptr;
    if (!ads) return;
    s.control->FlowAdsObject = adsNode;
    ads->Control = s.control;
    s.hw.step();
  }

  scene::Node* image() const { return ads ? ads->Image.get() : nullptr; }
  bool shown() const { return image() && image()->activeInHierarchy(); }

  // Frames with a short real sleep between them until the read has an outcome.
  bool waitForRead(int maxFrames = 2000) {
    UHttp* http = ads ? ads->Http.get() : nullptr;
    if (!http) return false;
    int outcomes = 0;
    const scene::ListenerToken done =
        http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, [&outcomes] { ++outcomes; });
    const scene::ListenerToken failed =
        http->addEventListener(UHttp::EVENT_HTTP_ERROR, [&outcomes] { ++outcomes; });
    for (int i = 0; i < maxFrames && outcomes == 0; ++i) {
      s.hw.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (UHttp* still = ads->Http.get()) {
      still->removeEventListener(done);
      still->removeEventListener(failed);
    }
    s.hw.step(2);
    return outcomes > 0;
  }
  // Init and the read, to the ready state.
  bool ready() {
    if (!ads) return false;
    ads->Init();
    return waitForRead() && ads->loadAds;
  }

  // Launches onto the menu with the icon shown, draws it into `r` and saves that as the
  // screenshot `file`; false when any of it fails. The pixel of the icon's centre on screen.
  bool shotOverTheMenu(scene::OffscreenRenderer& r, const std::string& file, scene::Vec2* centre) {
    s.launch();
    s.hw.step(2);
    if (!shown() || !r.ok()) return false;
    r.draw(s.w);
    const std::string path = testsupport::shotPath(file);
    if (!r.savePng(path)) return false;
    std::printf("shot: %s\n", path.c_str());
    *centre = s.w.mainCamera()->worldToScreen(adsNode->position());
    return true;
  }

  // The design position the icon sits at.
  scene::Vec3 at() const { return CoordinateSystem::WorldToFlash(adsNode->position()); }
  size_t iconRequests() const {
    size_t n = 0;
    for (const auto& p : server.requested()) n += p == kIconPath ? 1u : 0u;
    return n;
  }
};

}  // namespace promo_test
