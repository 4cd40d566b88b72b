#pragma once

#include <string>

#include "platform/GameCenter.h"
#include "platform/PhoneInterface.h"
#include "scene/core/Object.h"

// The iOS bridge. It keeps the guards and bookkeeping of its operations but reaches no iOS
// service.
class IphoneInterface : public PhoneInterface {
 public:
  // The template of the game service object; without one a bare child is made.
  std::string GameCenter_link = "GameCenter_link";
  scene::Ref<GameCenter> GameCenterObj;

  void init() override;
  void SubmitScoreAuto(int index) override;
  void ShowLeaderBoard() override {}
  void ShowMoreGame() override;
  void OpenRatePage() override;
  void OpenAppleAppPage(const std::string& appleId) override;
  void ShowFeedBack() override;
  void ShowFaceBook() override;
  void ShowInterstitial() override {}
  void ShowWindows(const std::string& /*title*/, const std::string& /*content*/) override {}
};
