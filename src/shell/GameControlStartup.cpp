// Start-up in its fixed order, and the progress flush when the application quits or loses focus.
#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/IntervalTimer.h"
#include "display/ScreenAdaptation.h"
#include "levels/LevelConfig.h"
#include "platform/AndroidInterface.h"
#include "platform/FlowAds.h"
#include "platform/IphoneInterface.h"
#include "platform/UHttp.h"
#include "scene/core/World.h"
#include "scene/host/Device.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/UpdateView.h"

namespace {
const char* const kDebugPhoneId = "kvqe5101531155cbe";

// Logs an error and returns null when the template cannot be made or lacks the wanted component,
// so callers must check the result.
template <class Bridge>
Bridge* makeBridge(scene::World& world, const std::string& link) {
  // The bridge lives at the top level for the whole run.
  scene::Node* obj = world.instantiate(link, nullptr);
  Bridge* bridge = obj ? obj->getComponent<Bridge>() : nullptr;
  if (!bridge) scene::Log::error("bridge template '", link, "' carries no bridge");
  return bridge;
}
}  // namespace

// Creates the platform bridge first, because InitControl later reaches it through
// GameData::GameInterface. The rest of start-up is handed to a one-time timer.
void GameControl::start() {
  PhoneInterface* bridge = nullptr;
  if (GameData::Platform == GameConfig::IPHONE) {
    if (IphoneInterface* ios = makeBridge<IphoneInterface>(world(), IpInterface)) {
      GameData::GameInterface = ios;
      ios->init();
      bridge = ios;
    }
  } else if (AndroidInterface* android = makeBridge<AndroidInterface>(world(), AndInterface)) {
    GameData::GameInterface = android;
    android->init();
    bridge = android;
  }
  // Gives the bridge its way back to this controller; without a bridge, start-up still goes on.
  if (bridge) bridge->Control = this;

  scene::Node* timerObj = world().instantiate(Time_link, &node());
  IntervalTimer* timer = timerObj ? timerObj->getComponent<IntervalTimer>() : nullptr;
  if (!timer) {
    scene::Log::error("start-up timer template '", Time_link, "' missing; starting at once");
    InitControl();
    return;
  }
  DelayTimer = timer;
  timerObj->setName("Timer_" + std::to_string(IntervalTimer::ID));
  timer->ClearInterval();
  // The timer gets the method by name, so "InitControl" has to stay listed in handlers().
  timer->StartIntervalOneTime("InitControl", nullptr, &node(), 0.1f, 0);
}

void GameControl::InitControl() {
  if (IntervalTimer* timer = DelayTimer.get()) timer->Dispose();
  DelayTimer.reset();
  GameData::InitAry();
  GameData::InitModes();
  if (GameData::Platform != GameConfig::IPHONE) {
    GameData::Phone_UUID = scene::deviceUniqueId(UHttp::DataFolder());
    if (GameData::IsDebug) GameData::Phone_UUID = kDebugPhoneId;
  }
  GameConfig::init();
  LevelConfig::init();
  if (!GameData::Init) {
    GameData::Init = true;
    GameData::InitGameData();
  }
  if (ScreenAdaptation* adapt = CameraObject.get()) adapt->init();
  if (FlowAds* ads = flowAds()) ads->Init();
  GAME_STATE = MENU_INDEX;
  MoveScene("Come", scene::makeParams());
  if (GameData::local_config_version == 0 ||
      GameData::local_config_version < GameData::web_config_version)
    showloadConfigView();
  if (GameData::needUpdateOnline) {
    if (PhoneInterface* bridge = GameData::GameInterface.get()) {
      bridge->addEventListener("Event_UpdateComplete", scene::ObjectRef(this),
                               [this](const scene::EventArgs& e) { UpdateTrelOnlineComplete(e); });
      bridge->UpdateOnlineConfig();
    }
  }
}

void GameControl::showloadConfigView() {
  if (UpdateView_link.empty()) {
    scene::Log::warn("no level-pack update view in this scene; the level list stays as it is");
    return;
  }
  scene::Node* obj = world().instantiate(UpdateView_link, &node());
  if (!obj) return;
  UpdateView* view = obj->getComponent<UpdateView>();
  if (!view) {
    scene::Log::error("update view template '", UpdateView_link, "' carries no UpdateView");
    // Without its component the object could not be driven or closed later, so it is removed here.
    obj->destroy();
    return;
  }
  UpdateView_obj = view;
  view->Control = this;
  view->init();
}

// Only 1 counts as success. Any other value leaves the stored version alone, so the version
// comparison in InitControl can ask for the update again.
void GameControl::loadConfigCompleted(int success) {
  if (success == 1) {
    GameData::local_config_version = GameData::web_config_version;
    GameData::SaveIntPrefs("local_config_version", GameData::local_config_version);
  }
  // A view that is already being destroyed must not be disposed a second time; the handle is
  // cleared either way.
  if (UpdateView* view = UpdateView_obj.get(); view && !view->destroying()) view->Dispose();
  UpdateView_obj.reset();
}

void GameControl::UpdateTrelOnlineComplete(const scene::EventArgs& event) {
  const UpdateEvent* e = event.get<UpdateEvent>();
  // An event of another type, or one reporting any other state, is ignored.
  if (!e || e->state != "success") return;
  if (GameData::IAd_Show == 1 && GameData::IAd_Unit.size() > 10) {
    if (IntervalTimer* t = UpdateEventTimer.get()) t->ClearInterval();
  }
}

void GameControl::flushProgress() {
  // Before start-up has made the lists there is nothing to send.
  const auto& pending = GameData::CanSubmitToServer;
  if (pending.empty()) return;
  const size_t mode = static_cast<size_t>(GameData::levelMode_Index);
  const bool submit = mode < pending.size() && pending[mode];
  if (GameConfig::GemChange || submit) GameData::SaveDataToServer();
  GameData::SaveModeScoresToServer();
}

void GameControl::onQuit() {
  flushProgress();
}

// Progress is sent on losing focus as well as on quitting; gaining focus does nothing.
void GameControl::onFocus(bool focused) {
  if (!focused) flushProgress();
}
