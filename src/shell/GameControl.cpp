#include "shell/GameControl.h"

#include "board/GameConfig.h"
#include "display/CoordinateSystem.h"
#include "display/Motion.h"
#include "display/ScreenAdaptation.h"
#include "platform/FlowAds.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/PageInterface.h"
#include "shell/UpdateView.h"
#include "sound/SoundManage.h"

namespace {

// Times a page slide when the camera's own move is short.
constexpr std::string_view kSlideClock = "SlideClock";

}  // namespace

GameControl* GameControl::find(const scene::World& world) {
  scene::Node* n = world.findDeep("GameControl");
  return n ? n->getComponent<GameControl>() : nullptr;
}

// The linked camera object comes first; the world's main camera is the fallback, and null means
// neither exists.
scene::Node* GameControl::cameraNode() const {
  if (CameraObject) return &CameraObject->node();
  scene::Camera* cam = world().mainCamera();
  return cam ? &cam->node() : nullptr;
}

FlowAds* GameControl::flowAds() const {
  scene::Node* obj = FlowAdsObject.get();
  return obj ? obj->getComponent<FlowAds>() : nullptr;
}

PageInterface* GameControl::pageOf(scene::Node* page) const {
  return page ? page->getComponent<PageInterface>() : nullptr;
}

void GameControl::requestPage(int index, scene::ParamsPtr table, const char* direction) {
  // Page indexes start at 1, so with five templates 1 to 5 pass. A bad index returns before any
  // state changes, leaving the shown page as it was.
  if (index < 1 || index > static_cast<int>(Pages.size())) {
    scene::Log::error("page index ", index, " out of range; switch ignored");
    return;
  }
  // A switch asked for while a slide runs: the page still sliding out goes now, so no page is
  // left behind and none is disposed twice.
  if (PreGameView) ChearBeforeScene();
  PreGameView = CurGameView;
  // The empty slot is what makes MoveScene create the page for the new GAME_STATE.
  CurGameView.reset();
  GAME_BEFORE_STATE = GAME_STATE;
  GAME_STATE = index;
  // Pages pass null when they have no parameters; an empty table stands in for it from here on.
  if (!table) table = scene::makeParams();
  ChangeScene(true, direction, table);
}

void GameControl::GoToPage(int index, scene::ParamsPtr table) {
  requestPage(index, std::move(table), "Come");
}

void GameControl::BackToPage(int index, scene::ParamsPtr table) {
  requestPage(index, std::move(table), "Back");
}

void GameControl::BackChangePage(const std::string& name, scene::ParamsPtr table) {
  if (name == "menu") BackToPage(MENU_INDEX, std::move(table));
}

void GameControl::LevelSelectHandle(int n) {
  PlayButtonSound();
  GoToPage(MAIN_INDEX, scene::makeParams({{"LevelNum", n}}));
}

void GameControl::ChangeScene(bool slide, const std::string& direction,
                              const scene::ParamsPtr& table) {
  if (slide) {
    MoveScene(direction, table);
    return;
  }
  ChearBeforeScene();
  if (scene::Node* cur = CurGameView.get()) cur->setPosition({0, 0, 0});
  if (scene::Node* cam = cameraNode()) {
    world().tweens().stopAll(*cam);
    cam->setPosition({0, cam->position().y, -10});
  }
  if (scene::Node* clock = node().find(kSlideClock)) world().tweens().stopAll(*clock);
  InitCurentScene(table);
}

void GameControl::MoveScene(const std::string& direction, const scene::ParamsPtr& table) {
  if (!CurGameView) {
    if (GAME_STATE < 1 || GAME_STATE > static_cast<int>(Pages.size())) {
      scene::Log::error("MoveScene: no page for index ", GAME_STATE);
      return;
    }
    CurGameView = world().instantiate(Pages[static_cast<size_t>(GAME_STATE - 1)], &node());
    if (!CurGameView) return;
  }
  const float W = CoordinateSystem::Game_Width;
  scene::Node& cur = *CurGameView;
  scene::Node* cam = cameraNode();
  scene::TweenOptions slide{.time = 0.5f, .onComplete = {this, "ChangeSceneComplete", table}};
  if (Motion::reduced) {
    // A short move of the camera; the page is still handed over when the 0.5 s are up, by a
    // tween of the same length on the controller's own clock node.
    scene::Node* clock = node().find(kSlideClock);
    if (!clock) clock = world().createNode(std::string(kSlideClock), &node());
    clock->setPosition({0, 0, 0});
    world().tweens().moveXTo(*clock, 1, slide);
    slide = {.time = Motion::kReducedSlideSeconds};
  }
  if (direction == "Come") {
    if (!PreGameView) {
      ChangeScene(false, "Come", table);
      return;
    }
    cur.setPosition({W, 0, cur.position().z});
    if (cam) world().tweens().moveXTo(*cam, W, slide);
  } else if (direction == "Back") {
    cur.setPosition({-W, 0, cur.position().z});
    if (cam) world().tweens().moveXTo(*cam, -W, slide);
  }
}

void GameControl::ChangeSceneComplete(const scene::ParamsPtr& table) {
  if (UpdateView* view = UpdateView_obj.get()) view->HideLoading();
  ChangeScene(false, "Come", table);
}

// Emptying the slot at the end makes a repeated call do nothing. A page component disposes itself,
// while a node without one is destroyed directly.
void GameControl::ChearBeforeScene() {
  scene::Node* pre = PreGameView.get();
  if (!pre) return;
  if (FlowAds* ads = flowAds()) ads->HideFlowAds();
  if (PageInterface* page = pageOf(pre))
    page->Dispose();
  else
    pre->destroy();
  PreGameView.reset();
}

void GameControl::InitCurentScene(const scene::ParamsPtr& table) {
  scene::Node* cur = CurGameView.get();
  if (!cur) return;
  PageInterface* page = pageOf(cur);
  if (!page) {
    scene::Log::error("page '", cur->name(), "' has no page component");
    return;
  }
  page->OnInit(*this, GAME_STATE, table);
}

// Methods that tweens and timers call by name; renaming an entry means changing the strings passed
// to them too.
const scene::HandlerTable* GameControl::handlers() const {
  static const scene::HandlerTable table(
      nullptr, {scene::handler<&GameControl::ChangeSceneCompleteHandler>("ChangeSceneComplete"),
                scene::handler<&GameControl::InitControl>("InitControl")});
  return &table;
}

void GameControl::PlayButtonSound() {
  if (SoundManage* s = Sound.get()) s->PlaySound(GameConfig::ButtonClip, 1, 0);
}
