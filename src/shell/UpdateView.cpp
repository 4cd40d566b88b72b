#include "shell/UpdateView.h"

#include "data/GameData.h"
#include "display/Events.h"
#include "display/ScreenAdaptation.h"
#include "levels/LevelCatalog.h"
#include "platform/UHttp.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/Loading.h"

void UpdateView::init() {
  if (started_) {
    scene::Log::warn("UpdateView===init again ignored");
    return;
  }
  started_ = true;
  showSpinner();
  UHttp* http = makeLoader();
  if (!http) {
    // A scene without a loader is our own fault, not the player's network: no message.
    HideLoading();
    report(0);
    return;
  }
  Http = http;
  completeToken_ =
      http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, scene::ObjectRef(this),
                             [this](const scene::EventArgs& event) { loadCompletedHandle(event); });
  errorToken_ = http->addEventListener(UHttp::EVENT_HTTP_ERROR, scene::ObjectRef(this),
                                       [this] { loadErrorHandle(); });
  // Only a readable list may replace the cached one and record the new version.
  http->AcceptsText = [](std::string_view text) { return LevelCatalog::IsLevelList(text); };
  // The listeners and the text check are set before Read, so an outcome raised during the call
  // itself would still find them in place.
  http->Read(GameData::config_json_name, UHttp::json, false, false,
             GameData::TxtServiceHost + GameData::ConfigFilePath);
}

// The spinner is optional: after any of the failures here, init still goes on to the download.
void UpdateView::showSpinner() {
  if (Loading_Link.empty()) {
    scene::Log::warn("UpdateView===no spinner template");
    return;
  }
  scene::Node* obj = world().instantiate(Loading_Link, &node());
  if (!obj) return;
  Loading* spinner = obj->getComponent<Loading>();
  if (!spinner) {
    scene::Log::error("UpdateView===spinner template '", Loading_Link, "' carries no Loading");
    obj->destroy();
    return;
  }
  Loading_Obj = spinner;
  spinner->init(0, ScreenAdaptation::clip_height);
}

UHttp* UpdateView::makeLoader() {
  if (UHttp_link.empty()) {
    scene::Log::error("UpdateView===no loader template; the level list is not updated");
    return nullptr;
  }
  scene::Node* obj = world().instantiate(UHttp_link, &node());
  if (!obj) return nullptr;
  UHttp* http = obj->getComponent<UHttp>();
  if (!http) {
    scene::Log::error("UpdateView===loader template '", UHttp_link, "' carries no UHttp");
    obj->destroy();
  }
  return http;
}

void UpdateView::loadCompletedHandle(const scene::EventArgs& event) {
  if (GameData::IsDebug) {
    const TxtEvent* txt = event.get<TxtEvent>();
    scene::Log::debug("UpdateView===level list====", txt ? txt->txt.size() : 0);
  }
  HideLoading();
  report(1);
}

void UpdateView::loadErrorHandle() {
  const UHttp* http = Http.get();
  const bool badReply = http && http->failure == UHttp::Failure::BadReply;
  HideLoading();
  report(0);
  if (badReply) {
    GameData::ShowWindows(BAD_LIST_TITLE, BAD_LIST_TEXT);
  } else {
    GameData::ShowWindows(NETWORK_ERROR_TITLE, NETWORK_ERROR_TEXT);
  }
}

void UpdateView::HideLoading() {
  if (Loading* spinner = Loading_Obj.get(); spinner && !spinner->destroying()) spinner->Dispose();
  Loading_Obj.reset();
}

void UpdateView::report(int success) {
  if (reported_) return;
  // Set before the controller is called, so that a call back into report from loadConfigCompleted
  // ends at the check above.
  reported_ = true;
  scene::Log::info("UpdateView===level list====", success == 1 ? "downloaded" : "not updated");
  if (GameControl* control = Control.get()) control->loadConfigCompleted(success);
  // The controller closes its own view; one it does not know of closes itself.
  if (!destroying()) Dispose();
}

void UpdateView::stopListening() {
  if (UHttp* http = Http.get()) {
    if (completeToken_) http->removeEventListener(completeToken_);
    if (errorToken_) http->removeEventListener(errorToken_);
  }
  completeToken_ = 0;
  errorToken_ = 0;
}

void UpdateView::Dispose() {
  Control.reset();
  // Listening ends before the loader is disposed, so an event raised during its disposal does not
  // reach the handlers.
  stopListening();
  if (UHttp* http = Http.get(); http && !http->destroying()) http->Dispose();
  Http.reset();
  Loading_Obj.reset();
  // When the node is already going, the references are dropped but destruction is not requested a
  // second time.
  if (destroying()) return;
  BaseSprite::Dispose();
}
