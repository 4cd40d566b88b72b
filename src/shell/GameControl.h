#pragma once

#include <array>
#include <string>

#include "scene/core/Component.h"
#include "scene/core/Events.h"
#include "scene/core/Node.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"

class FlowAds;
class IntervalTimer;
class ScreenAdaptation;
class SoundManage;
class MusicManage;
class PageInterface;
class UpdateView;

// The application controller: owns the page shown and the page being left, switches between
// the pages with a camera slide, and runs start-up and the progress flush at exit.
class GameControl : public scene::Component {
 public:
  static constexpr int MENU_INDEX = 1;
  static constexpr int LEVEL_INDEX = 2;
  static constexpr int HELP_INDEX = 3;
  static constexpr int HIGH_INDEX = 4;
  static constexpr int MAIN_INDEX = 5;
  // The level editor (its button is on the level map's last page).
  static constexpr int EDIT_INDEX = 6;
  // The list of the other ways to play (timed, endless) with their best scores.
  static constexpr int MODES_INDEX = 7;
  static inline int GAME_STATE = 0;
  static inline int GAME_BEFORE_STATE = 0;
  // The game's controller in a world; null before the game's scene is made.
  static GameControl* find(const scene::World& world);
  // The page on screen once it has been set up and no page is leaving; null meanwhile, and when
  // the page on screen is not a `Page`.
  template <class Page>
  Page* shownPage() const {
    scene::Node* cur = CurGameView.get();
    Page* page = cur ? cur->getComponent<Page>() : nullptr;
    return page && page->init && !PreGameView ? page : nullptr;
  }

  // No page shown yet, as before start-up.
  static void ResetForTests() {
    GAME_STATE = 0;
    GAME_BEFORE_STATE = 0;
  }

  // Links from the scene: template names, and handles to objects already in the scene.
  std::string AndInterface;
  std::string IpInterface;
  // The promotion icon's object; its FlowAds component is called directly.
  scene::Ref<scene::Node> FlowAdsObject;
  std::array<std::string, 7> Pages;
  scene::Ref<ScreenAdaptation> CameraObject;
  scene::Ref<MusicManage> Music;
  scene::Ref<SoundManage> Sound;
  scene::Ref<scene::Node> PreGameView;
  scene::Ref<scene::Node> CurGameView;
  std::string Time_link;
  scene::Ref<IntervalTimer> UpdateEventTimer;
  scene::Ref<IntervalTimer> DelayTimer;
  std::string adView_link;
  scene::Ref<scene::Node> adViewObj;
  std::string UpdateView_link;
  scene::Ref<UpdateView> UpdateView_obj;

  // Page control.
  void GoToPage(int index, scene::ParamsPtr table);
  void BackToPage(int index, scene::ParamsPtr table);
  void BackChangePage(const std::string& name, scene::ParamsPtr table);
  void LevelSelectHandle(int n);
  void ChangeScene(bool slide, const std::string& direction, const scene::ParamsPtr& table);
  void MoveScene(const std::string& direction, const scene::ParamsPtr& table);
  void ChangeSceneComplete(const scene::ParamsPtr& table);
  void ChearBeforeScene();
  void InitCurentScene(const scene::ParamsPtr& table);
  void CreateAd() {}
  void ShowAd() {}
  void HideAd() {}
  void ShowInterstitial() {}
  // The button sound.
  void PlayButtonSound();

  // Start-up and shutdown.
  void start() override;
  void InitControl();
  void showloadConfigView();
  void loadConfigCompleted(int success);
  void UpdateTrelOnlineComplete(const scene::EventArgs& event);
  void onQuit() override;
  void onFocus(bool focused) override;

  const scene::HandlerTable* handlers() const override;

 private:
  void requestPage(int index, scene::ParamsPtr table, const char* direction);
  void flushProgress();
  void ChangeSceneCompleteHandler(const scene::ParamsPtr& table) { ChangeSceneComplete(table); }
  scene::Node* cameraNode() const;
  FlowAds* flowAds() const;
  PageInterface* pageOf(scene::Node* page) const;
};
