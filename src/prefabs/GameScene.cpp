#include "prefabs/GameScene.h"

#include "display/IntervalTimer.h"
#include "display/ScreenAdaptation.h"
#include "effects/BaseEase.h"
#include "platform/AndroidInterface.h"
#include "platform/FlowAds.h"
#include "platform/IphoneInterface.h"
#include "platform/Popup.h"
#include "prefabs/BoardEffectPrefabs.h"
#include "prefabs/EditorPrefabs.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/GemPrefabs.h"
#include "prefabs/LevelPrefabs.h"
#include "prefabs/MainPagePrefabs.h"
#include "prefabs/PagePrefabs.h"
#include "prefabs/PopupPrefabs.h"
#include "prefabs/PromoPrefabs.h"
#include "prefabs/SoundPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "prefabs/UpdateViewPrefabs.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "shell/GameControl.h"
#include "sound/MusicManage.h"
#include "sound/SoundManage.h"

namespace prefabs {

std::array<std::string, 7> pageTemplates() {
  return {std::string(kMenuPageLink), std::string(kLevelPageLink), std::string(kHelpPageLink),
          std::string(kHighPageLink), std::string(kMainPageLink),  std::string(kEditorPageLink),
          std::string(kModesPageLink)};
}

namespace {
OfferedLinks gOffered;
}  // namespace

void setOfferedLinks(OfferedLinks links) {
  gOffered = links;
}

OfferedLinks offeredLinks() {
  return gOffered;
}

std::vector<std::string> gameLayers() {
  // The board and the level map, then board effects over the gems, the pages' captions and
  // counters, the windows, and the promotion icon over everything (it sits above windows too).
  return {"Default",
          std::string(kEffectLayer),
          std::string(kPageLayer),
          std::string(kWinLayer),
          winImageload::LAYER,
          FlowAds::LAYER};
}

namespace {

scene::Node* buildGameScene(scene::World& world, scene::Node& parent) {
  scene::Node* root = world.createNode(std::string(kGameSceneTemplate), &parent);

  scene::Node* cam = world.createNode("Main Camera", root);
  cam->setPosition({0, 0, -10});
  auto* camera = cam->addComponent<scene::Camera>();
  camera->setOrthographicSize(4);
  camera->setAspect(0.6f);
  // This is the camera that overlayParent finds, so the desktop overlays hang on its node.
  world.setMainCamera(camera);
  auto* adaptation = cam->addComponent<ScreenAdaptation>();

  // The players are made before the controller so that it can be given their components. Either
  // may come back null; the matching field then keeps its default.
  scene::Node* sound = world.instantiate(kSoundLink, root);
  scene::Node* music = world.instantiate(kMusicLink, root);

  scene::Node* controlNode = world.createNode("GameControl", root);
  auto* control = controlNode->addComponent<GameControl>();
  // These are template names and not objects, so nothing is built from them here.
  control->AndInterface = std::string(kAndroidBridgeLink);
  control->IpInterface = std::string(kIphoneBridgeLink);
  control->Time_link = std::string(kTimerLink);
  control->Pages = pageTemplates();
  control->CameraObject = adaptation;
  control->UpdateView_link = std::string(kUpdateViewLink);
  if (sound) control->Sound = sound->getComponent<SoundManage>();
  if (music) control->Music = music->getComponent<MusicManage>();
  // The ads come last because the two point at each other: the controller keeps the ads node and
  // the ads component keeps the controller, which has to exist by then.
  if (scene::Node* ads = world.instantiate(kFlowAdsLink, root)) {
    control->FlowAdsObject = ads;
    if (auto* flow = ads->getComponent<FlowAds>()) flow->Control = control;
  }
  return root;
}

}  // namespace

void registerGameScene(scene::World& world) {
  registerTextPrefabs(world);
  registerEffectPrefabs(world);
  registerBoardEffectPrefabs(world);
  registerSoundPrefabs(world);
  registerGemPrefabs(world);
  registerWindowPrefabs(world);
  registerPagePrefabs(world);
  registerLevelPrefabs(world);
  registerPromoPrefabs(world);
  registerPopupPrefabs(world);
  registerUpdateViewPrefabs(world);
  registerMainPagePrefabs(world);
  registerEditorPrefabs(world);
  world.registerTemplate(std::string(kAndroidBridgeLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode(AndroidInterface::OBJECT_NAME, &p);
    n->addComponent<AndroidInterface>();
    return n;
  });
  world.registerTemplate(std::string(kIphoneBridgeLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("IphoneManager", &p);
    n->addComponent<IphoneInterface>();
    return n;
  });
  world.registerTemplate(std::string(kTimerLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("Timer", &p);
    n->addComponent<IntervalTimer>();
    return n;
  });
  world.registerTemplate(std::string(kGameSceneTemplate), buildGameScene);
  world.setSortingLayers(gameLayers());
  world.setEaseCatalog(&BaseEaseCatalog::instance());
}

// Looks at registration alone and builds no page. It stops at the first page without a template.
bool gameSceneComplete(const scene::World& world) {
  for (const std::string& page : pageTemplates())
    if (!world.hasTemplate(page)) return false;
  return true;
}

}  // namespace prefabs
