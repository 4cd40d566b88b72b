#include "app/HeadlessGame.h"

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/IntervalTimer.h"
#include "display/Motion.h"
#include "display/ScreenAdaptation.h"
#include "editor/EditorPage.h"
#include "effects/BaseSpriteAnim.h"
#include "levels/LevelConfig.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "scene/host/Device.h"
#include "scene/render/Image.h"
#include "shell/DailyGame.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "shell/PageInterface.h"
#include "text/UFont.h"
#include "windows/WindowsBase.h"

void resetGameStatics() {
  GameData::ResetForTests();
  GameConfig::ResetForTests();
  LevelConfig::ResetForTests();
  GameControl::ResetForTests();
  EditorPage::ResetForTests();
  PageInterface::ResetForTests();
  MenuPage::KeptGameOffered = false;
  WindowsBase::ResetPool();
  ScreenAdaptation::ResetForTests();
  CoordinateSystem::ResetForTests();
  Motion::ResetForTests();
  IntervalTimer::ResetForTests();
  BaseSpriteAnim::ResetForTests();
  UFont::ResetForTests();
  UHttp::ResetForTests();
  scene::clearRuntimeImages();
  dailygame::resetForTests();
  scene::setUtcDateTimeProvider({});
}

HeadlessGame::HeadlessGame(const Setup& setup) : keep_(setup.keep), data(setup.folder) {
  if (keep_) {
    std::filesystem::create_directories(data);
    kept_ = std::make_unique<scene::SqlitePreferences>(
        (data / scene::SqlitePreferences::kFileName).string());
  }
  std::filesystem::create_directories(data / "Resources");
  store_.emplace(keep_ ? static_cast<scene::PreferenceStore&>(*kept_) : prefs, data.string());
  GameSettings settings;
  settings.hosts = GameHosts::offline();
  services_.emplace(hw.world(), host, settings);
  prefabs::registerGameScene(hw.world());
}

HeadlessGame::~HeadlessGame() {
  services_.reset();
  GameData::GameInterface.reset();
  if (keep_) return;
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

void HeadlessGame::start() {
  hw.world().instantiate(prefabs::kGameSceneTemplate);
}

GameControl* HeadlessGame::control() const {
  return GameControl::find(hw.world());
}
