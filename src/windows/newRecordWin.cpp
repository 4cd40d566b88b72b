#include "windows/newRecordWin.h"

#include "board/GameConfig.h"
#include "display/HandlerNames.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "sound/SoundManage.h"

void newRecordWin::init() {
  PageInterface* page = Game.get();
  GameControl* control = page ? page->Control.get() : nullptr;
  if (SoundManage* sound = control ? control->Sound.get() : nullptr)
    sound->PlaySound(GameConfig::newhighscore, 1, 0);
  else
    scene::Log::warn("newRecordWin==no sound player===");
  AddLabel(UFont_link, recordTxt.get(), "New Record", "GroundLayer", 20);
  WindowsBase::init();
}

void newRecordWin::WindowsIn() {
  world().routines().start(*this, CloseLater());
}

scene::Routine newRecordWin::CloseLater() {
  co_await scene::WaitSeconds{SHOW_TIME};
  Hide("test");
}

void newRecordWin::WindowsOut(const std::string& /*Type*/) {
  CallGame(pagecall::closeNewRecord);
}
