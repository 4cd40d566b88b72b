#include "platform/IphoneInterface.h"

#include "data/GameData.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

// A second call returns at once; otherwise the object falls back from the template to a bare
// child, and the component is added if missing.
void IphoneInterface::init() {
  if (GameCenterObj) return;
  scene::Node* obj = nullptr;
  if (world().hasTemplate(GameCenter_link)) obj = world().instantiate(GameCenter_link, &node());
  if (obj == nullptr) obj = node().createChild("GameCenter");
  GameCenter* center = obj->getComponent<GameCenter>();
  if (center == nullptr) center = obj->addComponent<GameCenter>();
  GameCenterObj = center;
}

void IphoneInterface::SubmitScoreAuto(int index) {
  if (!GameCenterObj) return;
  // The returned score is unused; the call is made for its marks in GameData.
  TakeScoreToSubmit(index, "IphoneInterface");
}

void IphoneInterface::ShowMoreGame() {
  if (GameData::IsDebug) scene::Log::info("ShowMoreGame");
}

void IphoneInterface::OpenRatePage() {
  if (GameData::RateAppId.size() < 6) return;
  // No store to open on this bridge.
}

void IphoneInterface::OpenAppleAppPage(const std::string& appleId) {
  if (GameData::IsDebug) scene::Log::info("OpenAppleAppPage===", appleId);
  if (appleId.size() < 6) return;
}

void IphoneInterface::ShowFeedBack() {
  if (GameData::IsDebug) scene::Log::info("openWebUrl==FeedBackUrl");
}

void IphoneInterface::ShowFaceBook() {
  if (GameData::IsDebug) scene::Log::info("openWebUrl==FaceBookUrl");
}
