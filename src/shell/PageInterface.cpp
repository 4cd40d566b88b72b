#include "shell/PageInterface.h"

#include "scene/Log.h"
#include "shell/GameControl.h"

void PageInterface::OnInit(GameControl& game, int index) {
  Control = &game;
  PAGE_INDEX = index;
}

void PageInterface::OnInit(GameControl&, int index, const scene::ParamsPtr&) {
  scene::Log::warn("page ", index, " has no page class of its own; disposed");
  Dispose();
}

void PageInterface::Dispose() {
  Control.reset();
  AdapteInterface::Dispose();
}
