#include "support/GameGlobals.h"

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
#include "scene/Device.h"
#include "scene/Image.h"
#include "shell/DailyGame.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "shell/PageInterface.h"
#include "text/UFont.h"
#include "windows/WindowsBase.h"

namespace testsupport {

void resetGameGlobals() {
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

}  // namespace testsupport
