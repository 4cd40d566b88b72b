#include "platform/FlowAds.h"

#include "display/HandlerNames.h"
#include "scene/render/Image.h"

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "platform/PhoneInterface.h"
#include "platform/UHttp.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"

// The key contains the app id, so each promoted app is remembered separately: "abc" gives
// "abc_flowtui".
std::string FlowAds::PressedKey(const std::string& appId) {
  return appId + "_flowtui";
}

void FlowAds::start() {
  setImageShown(false);
}

// Needs a picture name, an app id, no earlier press for that app, and a network that is not
// reported as off.
bool FlowAds::CanShow() const {
  if (GameData::flowtujian_icon.empty() || GameData::flowtui_appleId.empty()) return false;
  if (GameData::ReadIntPrefs(PressedKey(GameData::flowtui_appleId), 0) == 1) return false;
  return GameData::NetAvailable != 0;
}

void FlowAds::Init() {
  if (!CanShow()) {
    if (GameData::IsDebug) scene::Log::debug("FlowAds==not offered==", GameData::flowtui_appleId);
    return;
  }
  if (Http) return;  // one read per run
  UHttp* http = UHttp::FromTemplate(world(), UHttp_link, node(), "FlowAds");
  // Http stays empty when no loader could be made, so a later ShowFlowAds tries again.
  if (!http) return;
  Http = http;
  const scene::ObjectRef self(this);
  // Listeners go on before Read so that an early result is not lost.
  http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, self, [this] { loadCompletedHandle(); });
  http->addEventListener(UHttp::EVENT_HTTP_ERROR, self, [this] { loadErrorHandle(); });
  http->Read(GameData::flowtujian_icon + ".png", UHttp::image, true, false,
             GameData::ImageServiceHost + GameData::image_Path);
}

void FlowAds::loadCompletedHandle() {
  // The picture and the node that draws it are both required, and either may be missing by the
  // time the download ends.
  UHttp* http = Http.get();
  std::shared_ptr<scene::Image> picture = http ? http->GetTexture() : nullptr;
  scene::Node* img = Image.get();
  if (!picture || !img) {
    // Treated as a failed read: the icon stays hidden for this run.
    scene::Log::warn("FlowAds==icon not usable==", GameData::flowtujian_icon,
                     picture ? "==no picture object" : "==no image");
    setImageShown(false);
    return;
  }
  Texture = std::move(picture);
  if (scene::Drawable* d = img->drawable()) {
    // The download is drawn like a picture that ships with the game, under a name of its own.
    const std::string texture =
        std::string(scene::kRuntimeImagePrefix) + "flowads/" + GameData::flowtujian_icon;
    // The texture name is given to the drawable only after the picture is registered under it; if
    // that fails, the drawable keeps its texture and tint.
    if (scene::setRuntimeImage(texture, Texture)) {
      d->setTexture(texture);
      d->setColor({1, 1, 1, 1});  // the plate's tint is only for the empty frame
    }
    d->setSortingLayer(LAYER);
  }
  // The idle animation renames its object; the scene knows the icon by its own name.
  const std::string name = node().name();
  init(scene::makeParams({{"Type", 3}, {"ScaleBig", 0.08f}, {"ScaleSmall", 0.12f}}));
  node().setName(name);
  // Set last, since ShowFlowAds and HideFlowAds take it to mean that the icon is ready.
  loadAds = true;
}

void FlowAds::loadErrorHandle() {
  // Http stays set, so the picture is not asked for again in this run.
  scene::Log::warn("FlowAds==icon not loaded==", GameData::flowtujian_icon);
  setImageShown(false);
}

// Before the picture is ready, a call only starts the download and shows nothing. The finished
// download does not show the icon either, so the caller has to ask again.
void FlowAds::ShowFlowAds(float xx, float yy) {
  if (!loadAds) {
    if (!Http) Init();
    return;
  }
  if (GameData::NetAvailable == 0) return;
  setImageShown(true);
  SetFlashPostion(xx, yy);
  GameButton* button = ImageButton.get();
  if (!button) {
    scene::Log::warn("FlowAds==no button==");
    return;
  }
  // One listener at most, however often callers show the icon before hiding it.
  if (pressToken_ == 0)
    pressToken_ = button->addEventListener(UEvent::EVENT_MOUSE_UP, scene::ObjectRef(this),
                                           [this] { PressFlowAdsHandle(); });
}

// Does nothing while loadAds is false, so it must be called before that flag is cleared. The token
// returns to 0 so that the next show can attach a listener.
void FlowAds::HideFlowAds() {
  if (!loadAds) return;
  setImageShown(false);
  if (pressToken_ != 0) {
    if (GameButton* button = ImageButton.get()) button->removeEventListener(pressToken_);
    pressToken_ = 0;
  }
}

void FlowAds::PressFlowAdsHandle() {
  if (GameControl* control = Control.get()) control->PlayButtonSound();
  // A copy, so the store page and the saved key belong to the same app even if the shared value
  // changes in between.
  const std::string appId = GameData::flowtui_appleId;
  if (PhoneInterface* bridge = GameData::GameInterface.get()) {
    if (GameData::Platform == GameConfig::IPHONE)
      bridge->OpenAppleAppPage(appId);
    else
      bridge->OpenGooglePlay(appId);
  } else {
    scene::Log::warn("FlowAds==no bridge for the store page==", appId);
  }
  // Hiding comes first because HideFlowAds returns early once loadAds is false, which would leave
  // the icon and its listener in place. Http remains set, so ShowFlowAds does not load the icon
  // again in this run.
  HideFlowAds();
  loadAds = false;
  GameData::SaveIntPrefs(PressedKey(appId), 1);
}

// Hides first, while loadAds and ImageButton are still set, because removing the press listener
// needs both.
void FlowAds::Dispose() {
  HideFlowAds();
  if (UHttp* http = Http.get()) http->Dispose();
  Http.reset();
  Texture.reset();
  ImageButton.reset();
  Image.reset();
  Control.reset();
  loadAds = false;
  BaseSprite::Dispose();
}

// Lets other objects show the icon by name; both coordinates must be present as numbers, otherwise
// the call is dropped with a warning.
void FlowAds::ShowFlowAdsHandler(const scene::ParamsPtr& table) {
  if (!table || !table->number("x") || !table->number("y")) {
    scene::Log::warn("FlowAds==ShowFlowAds without x and y==");
    return;
  }
  ShowFlowAds(table->getFloat("x"), table->getFloat("y"));
}

void FlowAds::setImageShown(bool on) {
  if (scene::Node* img = Image.get()) img->setActive(on);
}

const scene::HandlerTable* FlowAds::handlers() const {
  static const scene::HandlerTable table(
      BaseSpriteAnim::handlers(),
      {scene::handler<&FlowAds::Init>("Init"),
       scene::handler<&FlowAds::ShowFlowAdsHandler>(pagecall::ShowFlowAds),
       scene::handler<&FlowAds::HideFlowAds>(pagecall::HideFlowAds)});
  return &table;
}
