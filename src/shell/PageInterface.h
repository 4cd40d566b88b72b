#pragma once

#include <string>
#include <vector>

#include "display/AdapteInterface.h"
#include "display/KeyFocus.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"

class GameControl;

// Base of the five full-screen pages. A page initialises once; the controller calls the
// OnInit and Dispose of the page's own class.
class PageInterface : public AdapteInterface, public KeyScope::Waits {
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
  // Icons whose fetch finished in this run, for every page.
  static inline std::vector<std::string> ExistImageArr;
  // The icon being fetched; empty when none.
  static inline std::string CurDownloadIconName;
  // The prompts' shared state back to its start values.
  static void ResetForTests() {
    PopRateTime = 10000;
    PopTuiTime = 10000;
    ExistImageArr.clear();
    CurDownloadIconName.clear();
  }

  // Stores the controller and the index.
  void OnInit(GameControl& game, int index);
  // A page's own initialisation. A component that is not one of the game's pages has none:
  // the controller disposes it instead.
  virtual void OnInit(GameControl& game, int index, const scene::ParamsPtr& table);
  virtual void Dispose();

  // The rating and recommended-app prompts. Callers pass Show = false: the random gate then
  // applies. Both also need the network and a long enough pause since the last one.
  void ShowPopUpRate(bool Show);
  bool EnablePopRate();
  void ShowThanksPop();
  // A prompt's button, reported by the pop-up after it has left.
  void PopUpCloseHandle(const std::string& ButtonName);
  bool enableTuijian();
  bool EnablePopTui();
  void showTuijianApp(bool Show);
  void viewTuijianApp();
  static bool CheckExistImage(const std::string& IconName);
  void DownLoadTuijianIcon(const std::string& IconName);
  void DownLoadCompletedHandle();
  void DownloadErrorHandle();

  // The keys wait until the page is set up and shown, and while the pages slide.
  bool keysWait() const override;

  // "showTuijianApp" and "ShowPopUpRate" take {"value": bool}.
  const scene::HandlerTable* handlers() const override;

 private:
  void ShowPopUpRateHandle(const scene::ParamsPtr& params);
  void showTuijianAppHandle(const scene::ParamsPtr& params);
  enum class Prompt { Rate, Thanks, Tuijian };
  // Opens that prompt's pop-up from PopUp_link as a child of this page.
  void OpenPopup(Prompt which);
  bool PassDraw();
};
