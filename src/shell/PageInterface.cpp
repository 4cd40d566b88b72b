#include "shell/PageInterface.h"

#include <algorithm>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "data/publicMethods.h"
#include "display/HandlerNames.h"
#include "platform/PhoneInterface.h"
#include "platform/Popup.h"
#include "platform/UHttp.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"

bool PageInterface::keysWait() const {
  const GameControl* c = Control.get();
  return !init || !c || c->PreGameView || c->CurGameView.get() != &node();
}

void PageInterface::OnInit(GameControl& game, int index) {
  Control = &game;
  PAGE_INDEX = index;
}

void PageInterface::OnInit(GameControl&, int index, const scene::ParamsPtr&) {
  scene::Log::warn("page ", index, " has no page class of its own; disposed");
  Dispose();
}

void PageInterface::Dispose() {
  // A prompt still open gives its window id back; a fetch under way ends here.
  if (scene::Node* obj = PopupObj.get())
    if (Popup* pop = obj->getComponent<Popup>()) pop->Dispose();
  PopupObj.reset();
  if (scene::Node* obj = DownLoadHttp.get())
    if (UHttp* http = obj->getComponent<UHttp>()) http->Dispose();
  DownLoadHttp.reset();
  Control.reset();
  AdapteInterface::Dispose();
}

// ---- prompts ----

namespace {
// Rows of each prompt: (type, picture, button name).
std::vector<poppara> RowsOf(int which) {
  // The cases are the Prompt enumerators cast to int by OpenPopup: Rate is 0, Thanks is 1 and
  // Tuijian falls to the default, so reordering that enum would swap the rows. The button names
  // are the strings PopUpCloseHandle compares; "close" has no branch there and only closes.
  switch (which) {
    case 0:
      return {{0, 0, "", ""},
              {1, 0, "", ""},
              {2, 0, "like", ""},
              {2, 1, "nolike", ""},
              {3, 2, "close", ""}};
    case 1:
      return {{0, 0, "", ""}, {1, 1, "", ""}, {3, 2, "close", ""}};
    default:
      return {{0, 2, "", ""}, {4, 0, "", ""}, {2, 3, "view", ""}, {3, 2, "close", ""}};
  }
}
}  // namespace

bool PageInterface::PassDraw() {
  // With tuijian_Rate at 3, a draw of 2 passes and a draw of 3 does not. Both prompts share this
  // rate.
  const int r = world().random().range(0, 10);
  return r < GameData::tuijian_Rate;
}

void PageInterface::OpenPopup(Prompt which) {
  if (PopupObj.live()) return;
  scene::Node* obj = PopUp_link.empty() ? nullptr : world().instantiate(PopUp_link, &node());
  Popup* pop = obj ? obj->getComponent<Popup>() : nullptr;
  if (!pop) {
    scene::Log::warn("PageInterface==no prompt template===", PopUp_link);
    if (obj) obj->destroy();
    return;
  }
  PopupObj = obj;
  pop->Game = this;
  pop->init(RowsOf(static_cast<int>(which)));
}

void PageInterface::ShowPopUpRate(bool Show) {
  if (GameData::Platform != GameConfig::IPHONE) return;
  if (GameData::IsDebug)
    scene::Log::info("ShowPopUpRate============", GameData::RateAppId, "====", GameData::Rated);
  // EnablePopRate must stay the last gate: it stores the current time when it passes, so running
  // it earlier would let a refused prompt use up the pause.
  if (PopupObj.live()) return;
  if (!Show && !PassDraw()) return;
  if (GameData::RateAppId.empty()) return;
  if (GameData::Rated == 1) return;
  if (!EnablePopRate()) return;
  OpenPopup(Prompt::Rate);
}

namespace {
// Passing has a side effect: the time is saved as the start of the next pause. With a gap of 10000
// and 50000 saved, 59999 is refused, while 60000 passes and is saved. A key never written reads as
// 0. The difference is taken in long long so that it cannot overflow int.
bool TimeGate(const char* key, int gap) {
  if (GameData::NetAvailable == 0) return false;
  const int last = GameData::ReadIntPrefs(key, 0);
  const int now = publicMethods::GetTimes();
  if (static_cast<long long>(now) - last < gap) return false;
  GameData::SaveIntPrefs(key, now);
  return true;
}
}  // namespace

bool PageInterface::EnablePopRate() {
  return TimeGate("LastPopRateTimes", PopRateTime);
}

bool PageInterface::EnablePopTui() {
  return TimeGate("LastPopTuiTimes", PopTuiTime);
}

void PageInterface::ShowThanksPop() {
  OpenPopup(Prompt::Thanks);
}

void PageInterface::PopUpCloseHandle(const std::string& ButtonName) {
  if (scene::Node* obj = PopupObj.get()) {
    if (Popup* pop = obj->getComponent<Popup>())
      pop->Dispose();
    else
      obj->destroy();
  }
  // Cleared before the button is acted on, because OpenPopup returns early while PopupObj is live
  // and the thanks prompt after "nolike" could be refused.
  PopupObj.reset();
  PhoneInterface* bridge = GameData::GameInterface.get();
  if (ButtonName == "like") {
    GameData::Rated = 1;
    GameData::SaveIntPrefs("Rated", 1);
    if (bridge)
      bridge->OpenRatePage();
    else
      scene::Log::warn("PageInterface==no bridge for the rating page");
  } else if (ButtonName == "nolike") {
    GameData::Rated = 1;
    GameData::SaveIntPrefs("Rated", 1);
    ShowThanksPop();
  } else if (ButtonName == "view") {
    viewTuijianApp();
  }
}

bool PageInterface::enableTuijian() {
  if (GameData::tujian_icon.empty() || GameData::tujian_appId.empty()) return false;
  // The mark is kept per app id, so a new recommended app can be offered even after an earlier one
  // was viewed.
  return GameData::ReadIntPrefs(GameData::tujian_appId + "_tui", 0) != 1;
}

void PageInterface::showTuijianApp(bool Show) {
  if (!enableTuijian()) return;
  // Without the icon this call only starts the fetch. Nothing opens when the fetch completes; a
  // later call finds the name in the list and goes on to the gates.
  if (!CheckExistImage(GameData::tujian_icon)) {
    DownLoadTuijianIcon(GameData::tujian_icon);
    return;
  }
  if (GameData::IsDebug)
    scene::Log::info("showTuijianApp============", GameData::RateAppId, "====", GameData::Rated,
                     "===", GameData::tuijian_Rate);
  if (PopupObj.live()) return;
  if (!Show && !PassDraw()) return;
  if (!EnablePopTui()) return;
  OpenPopup(Prompt::Tuijian);
}

void PageInterface::viewTuijianApp() {
  GameData::SaveIntPrefs(GameData::tujian_appId + "_tui", 1);
  PhoneInterface* bridge = GameData::GameInterface.get();
  if (!bridge) {
    scene::Log::warn("PageInterface==no bridge for the store page===", GameData::tujian_appId);
    return;
  }
  if (GameData::Platform == GameConfig::IPHONE)
    bridge->OpenAppleAppPage(GameData::tujian_appId);
  else
    bridge->OpenGooglePlay(GameData::tujian_appId);
}

bool PageInterface::CheckExistImage(const std::string& IconName) {
  return std::find(ExistImageArr.begin(), ExistImageArr.end(), IconName) != ExistImageArr.end();
}

void PageInterface::DownLoadTuijianIcon(const std::string& IconName) {
  if (DownLoadHttp.live()) return;
  UHttp* http = UHttp::FromTemplate(world(), UHttp_link, node(), "PageInterface icon");
  if (!http) return;
  // The completion handler takes no arguments, so the name is kept here for it. It is stored
  // without ".png", the form CheckExistImage looks for.
  CurDownloadIconName = IconName;
  DownLoadHttp = &http->node();
  const scene::ObjectRef self(this);
  http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, self,
                         [this] { DownLoadCompletedHandle(); });
  http->addEventListener(UHttp::EVENT_HTTP_ERROR, self, [this] { DownloadErrorHandle(); });
  http->Read(IconName + ".png", UHttp::image, true, false,
             GameData::ServerHost + GameData::image_Path);
}

namespace {
void DisposeLoader(scene::Ref<scene::Node>& ref) {
  if (scene::Node* obj = ref.get()) {
    if (UHttp* http = obj->getComponent<UHttp>())
      http->Dispose();
    else
      obj->destroy();
  }
  ref.reset();
}
}  // namespace

void PageInterface::DownLoadCompletedHandle() {
  if (!CurDownloadIconName.empty() && !CheckExistImage(CurDownloadIconName))
    ExistImageArr.push_back(CurDownloadIconName);
  CurDownloadIconName.clear();
  DisposeLoader(DownLoadHttp);
}

// The name stays out of ExistImageArr and the loader is released, so a later showTuijianApp can
// start a new fetch.
void PageInterface::DownloadErrorHandle() {
  scene::Log::debug("PageInterface==icon fetch failed===", CurDownloadIconName);
  DisposeLoader(DownLoadHttp);
}

void PageInterface::ShowPopUpRateHandle(const scene::ParamsPtr& params) {
  // Null parameters or a missing "value" count as false, which leaves the random draw in force.
  ShowPopUpRate(params ? params->getBool("value", false) : false);
}

void PageInterface::showTuijianAppHandle(const scene::ParamsPtr& params) {
  showTuijianApp(params ? params->getBool("value", false) : false);
}

const scene::HandlerTable* PageInterface::handlers() const {
  static const scene::HandlerTable table(
      AdapteInterface::handlers(),
      {scene::handler<&PageInterface::ShowPopUpRateHandle>(pagecall::ShowPopUpRate),
       scene::handler<&PageInterface::showTuijianAppHandle>(pagecall::showTuijianApp)});
  return &table;
}
