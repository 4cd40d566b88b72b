#pragma once

#include <string>

#include "display/AdapteInterface.h"
#include "scene/Object.h"
#include "scene/Params.h"

class GameControl;

// Base of the five full-screen pages. A page initialises once; the controller calls the
// OnInit and Dispose of the page's own class.
class PageInterface : public AdapteInterface {
 public:
  std::string UHttp_link;
  scene::Ref<scene::Node> DownLoadHttp;
  std::string PopUp_link;
  scene::Ref<scene::Node> PopupObj;
  bool init = false;
  std::string PageName = "PageInterface";
  scene::Ref<GameControl> Control;
  int PAGE_INDEX = 0;

  // The prompts' shared state.
  static inline int PopRateTime = 10000;
  static inline int PopTuiTime = 10000;

  // Stores the controller and the index.
  void OnInit(GameControl& game, int index);
  // A page's own initialisation. A component that is not one of the game's pages has none:
  // the controller disposes it instead.
  virtual void OnInit(GameControl& game, int index, const scene::ParamsPtr& table);
  virtual void Dispose();
};
