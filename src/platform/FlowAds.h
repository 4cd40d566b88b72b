#pragma once

#include <memory>
#include <string>

#include "effects/BaseSpriteAnim.h"
#include "scene/core/Events.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"
#include "scene/render/Image.h"

class GameButton;
class GameControl;
class UHttp;

// The floating icon that advertises one other app of the maker. The sync service names the app
// and its picture; the picture comes from the content server (cached). Pages and windows show
// it at a design position and hide it again; a press opens the app's store page once for good.
class FlowAds : public BaseSpriteAnim {
 public:
  // The drawing layer of the icon; the scene orders it among the others.
  static inline const std::string LAYER = "FlowAd";

  // Links from the scene.
  std::string UHttp_link;
  scene::Ref<UHttp> Http;  // the picture's loader; stays after its read
  scene::Ref<GameButton> ImageButton;
  scene::Ref<scene::Node> Image;
  bool loadAds = false;  // the picture is in and the icon may be shown
  scene::Ref<GameControl> Control;

  // The picture the loader delivered; the icon's look while it is offered.
  std::shared_ptr<scene::Image> Texture;

  void start() override;

  void Init();
  bool CanShow() const;
  void ShowFlowAds(float xx, float yy);
  void HideFlowAds();
  void loadCompletedHandle();
  void loadErrorHandle();
  void PressFlowAdsHandle();
  void Dispose();

  // The pressed-flag key of an app: its store identifier followed by "_flowtui".
  static std::string PressedKey(const std::string& appId);

  const scene::HandlerTable* handlers() const override;

 private:
  // By name: {"x", "y"} in design units, as pages and windows pass them.
  void ShowFlowAdsHandler(const scene::ParamsPtr& table);
  void setImageShown(bool on);
  scene::ListenerToken pressToken_ = 0;
};
