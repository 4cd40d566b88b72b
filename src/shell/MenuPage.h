#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/core/Events.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"
#include "shell/PageInterface.h"

class GameButton;
class ResumeWin;

// What the menu, help and high-score pages share: the row of round buttons (social page,
// ranking, sound, music with their crosses) and the page-base handlers behind them.
class ShellPage : public PageInterface {
 public:
  std::string UFont_link;
  scene::Ref<GameButton> FaceBookBtn;
  scene::Ref<GameButton> RankBtn;
  scene::Ref<GameButton> SoundBtn;
  scene::Ref<scene::Node> SoundX;
  scene::Ref<GameButton> MusicBtn;
  scene::Ref<scene::Node> MusicX;

  // The players follow the switches in GameData.
  void SoundSelectHandle();
  void MusicSelectHandle();
  void FaceBookHandle();
  void FeedBackHandle();
  void RankHandle();
  void SoundBtnHandle();
  void MusicBtnHandle();

  void Dispose() override;

 protected:
  // Start step, first part: the social button only with ads on, the crosses as the switches say.
  void ShowBar();
  // A caption centred on a button or holder.
  void AddLabel(scene::Node* on, const std::string& text);
  void AddLabel(const scene::Ref<GameButton>& on, const std::string& text);
  // "mouse_up" of a button calls fn while this page lives; removed again by Dispose.
  void Connect(const scene::Ref<GameButton>& button, std::function<void()> fn);
  void ConnectBar();
  void PlayButtonSound();
  // Greater than 4 on a draw of 0..9: the recommended app, otherwise the rating.
  void PickPrompt();
  void ShowFlowAds(float x, float y);
  static void MoveUp(const scene::Ref<GameButton>& button, float by);
  static void MoveUp(const scene::Ref<scene::Node>& obj, float by);

 private:
  struct Connection {
    scene::Ref<GameButton> button;
    scene::ListenerToken token = 0;
  };
  std::vector<Connection> connections_;
};

// The first page: play, help, high score and the modes, and the round buttons.
class MenuPage : public ShellPage {
 public:
  scene::Ref<GameButton> PlayButton;
  scene::Ref<GameButton> HelpButton;
  scene::Ref<GameButton> HighScoreButton;
  // Under the three: the page of the other ways to play.
  scene::Ref<GameButton> ModesButton;

  void start() override;
  void Adaptation() override;
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override;

  void PlayHandle();
  void HelpHandle();
  void HighHandle();
  void ModesHandle();
  // Not on a button of its own.
  void MoreHandle();

  // The game kept at the last quit is offered once a run, by the first menu: continuing opens
  // its board, discarding removes it.
  std::string ResumeWin_link;
  scene::Ref<ResumeWin> ResumeWinObj;
  static inline bool KeptGameOffered = false;
  void OfferKeptGame();
  void KeptGameAnswer(const std::string& Type);
  void Dispose() override;

  const scene::HandlerTable* handlers() const override;

 private:
  void KeptGameAnswerHandle(const scene::ParamsPtr& params);
  int keptLevel_ = 0;
  int keptMode_ = 0;
};
