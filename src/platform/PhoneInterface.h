#pragma once

#include <string>
#include <string_view>

#include "scene/core/Component.h"
#include "scene/core/Events.h"
#include "scene/core/Object.h"
#include "scene/core/Routine.h"
#include "scene/formats/Json.h"

class GameControl;

// The game's one channel to the phone's own code. The base does nothing for any operation; the
// Android and iOS bridges override what they offer. The bridge also runs the sync service's
// requests and dispatches their event.
class PhoneInterface : public scene::Component, public scene::EventDispatcher {
 public:
  // Dispatched with an UpdateEvent after a configuration reply.
  static inline const std::string EVENT_UPDATE_COMPLETE = "Event_UpdateComplete";

  // The application controller; set by it at start-up.
  scene::Ref<GameControl> Control;

  virtual void init() {}
  virtual void ShowMoreGame() {}
  virtual void ShowLeaderBoard() {}
  // Hands the high score of a mode to the platform leaderboard.
  virtual void SubmitScoreAuto(int /*index*/) {}
  virtual void SubmitInfiniteScoreAuto() {}
  virtual void SubmitHighScore() {}
  virtual void TostMessage(const std::string& /*msg*/) {}
  virtual void ShowFeedBack() {}
  virtual void ShowFaceBook() {}
  virtual void ShowInterstitial() {}
  virtual void LeaderBoardScoreCallback(const std::string& /*score*/) {}
  virtual void ShowWindows(const std::string& /*title*/, const std::string& /*content*/) {}
  virtual void GetNetWorkState() {}
  // Offered by one platform only; the other keeps these.
  virtual void ReadLoaclData() {}
  virtual void OpenGooglePlay(const std::string& /*url*/) {}
  virtual void OpenRatePage() {}
  virtual void OpenAppleAppPage(const std::string& /*appleId*/) {}

  // The sync service's requests. Each starts a routine owned by this object and returns at once;
  // the reply is handled frames later (SyncService). The configuration reply is answered with
  // EVENT_UPDATE_COMPLETE on this dispatcher.
  virtual void UpdateOnlineConfig();
  virtual void RequestGameData();
  virtual void SaveLeveStarAndScore(int score, const std::string& stardata,
                                    const std::string& scoredata);
  // The best score of a mode with a best of its own (timed, endless), sent as the level
  // progress is.
  virtual void SaveModeScore(int mode, int score);

  static std::string adaptationHost(std::string_view hostStr, std::string_view part);
  // Applies one reply member to the settings; false when the reply's handling must stop there.
  static bool SaveKeyValue(std::string_view key, std::string_view JsonStr,
                           const scene::JsonValue& data);

 protected:
  // The leaderboard bookkeeping both bridges share: the mode's high score when it is above what
  // was already handed over (marking it handed over and due for upload), else 0.
  static int TakeScoreToSubmit(int index, const char* bridge);

 private:
  void startSync(scene::Routine routine);
};
