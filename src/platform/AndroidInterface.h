#pragma once

#include <string>

#include "platform/PhoneInterface.h"
#include "scene/core/Handlers.h"
#include "scene/core/Params.h"
#include "scene/host/Host.h"

// The Android bridge: every request is one call of the host activity's "onEvent" with a message
// name and one argument; the host's answers arrive as named calls with one string on the object
// "AndroidManager".
class AndroidInterface : public PhoneInterface {
 public:
  static inline const std::string OBJECT_NAME = "AndroidManager";

  // The activity that receives "onEvent"; null until init() connects.
  scene::HostActivity* activity = nullptr;

  void start() override;
  void init() override;

  void ShowMoreGame() override;
  void ShowLeaderBoard() override;
  void SubmitScoreAuto(int index) override;
  void ReadLoaclData() override;
  void GetNetWorkState() override;
  void TostMessage(const std::string& msg) override;
  void ShowWindows(const std::string& title, const std::string& content) override;
  void ShowInterstitial() override;
  void OpenGooglePlay(const std::string& url) override;
  void ShowFeedBack() override;
  void ShowFaceBook() override;

  // Callbacks from the host.
  void CallBackNetState(const std::string& State);
  void LeaderBoardScoreCallback(const std::string& score) override;
  void LoadScoreDataCallBack(const std::string& ScoreStr);
  void LoadStarDataCallBack(const std::string& StarStr);
  void BackUmengData(const std::string& Value);
  void BackUserNameData(const std::string& Value);

  const scene::HandlerTable* handlers() const override;

  // The one string a host callback carries in its parameter table ("value").
  static std::string CallbackArgument(const scene::ParamsPtr& params);

 private:
  void send(const std::string& name, const std::string& arg);
};
