#pragma once

#include <deque>
#include <functional>
#include <string>

#include "app/DesktopLinks.h"
#include "app/LocalLeaderboard.h"
#include "scene/core/Object.h"
#include "scene/host/Host.h"

namespace scene {
class Node;
class World;
}  // namespace scene

// The desktop stand-in for the phone's host activity. Answers go back through the host channel
// to the game's bridge object, at the start of the next frame.
//
//   "GetNetWork"       CallBackNetState "1" or "0" (see NetworkState.h for the rule)
//   "TostMessage"      the text as a toast over the game for two seconds
//   "ShowWindows"      a message window over the game with an OK button; the game goes on
//                      behind it, and messages that come while one is up wait their turn
//   "ShowLeaderBoard"  the local leaderboard over the game, until tapped or closed
//   "SubmitScoreAuto"  (with or without its NUL) the score into the local leaderboard, with the
//                      level score string of the moment as the saved progress
//   "RequestGameData"  LoadScoreDataCallBack with that saved string, when there is one
//   "MoreGame", "FaceBook", "FeedBack", "OpenGooglePlay"
//                      logged; the configured page opened, if one is configured
//   "Interstitial"     logged only: no adverts on the desktop
class DesktopActivity final : public scene::HostActivity {
 public:
  static constexpr double kToastSeconds = 2.0;
  static constexpr const char* kWindowTitle = "Orbelle";

  // What reaches outside the process; tests replace them.
  struct Hooks {
    std::function<bool()> interfaceUp;                     // network probe
    std::function<bool(const std::string& url)> openLink;  // page opener
    std::function<std::string()> levelScoreString;         // the game's current level score string
  };
  // The real probe, opener and the game's preference store.
  static Hooks desktopHooks();

  DesktopActivity(scene::World& world, scene::HostChannel& channel, LocalLeaderboard& board,
                  DesktopLinks links = {}, Hooks hooks = desktopHooks());

  void onEvent(const std::string& name, const std::string& arg) override;

  // What is on screen now; null when nothing.
  scene::Node* toast() const { return toast_.get(); }
  scene::Node* leaderboard() const { return leaderboard_.get(); }
  scene::Node* message() const { return message_.get(); }
  size_t messagesWaiting() const { return waiting_.size(); }
  void closeLeaderboard();
  // While held, message windows wait (the one up is put back first in line) and the local
  // leaderboard closes: a daily game's board stays as clear as in its replay.
  void holdMessages(bool hold);

 private:
  void answer(const std::string& callback, const std::string& arg);
  void showToast(const std::string& text);
  void showLeaderboard();
  void showNextMessage();
  void submitScore(const std::string& arg);
  void openLink(const std::string& what, const std::string& url);

  scene::World& world_;
  scene::HostChannel& channel_;
  LocalLeaderboard& board_;
  DesktopLinks links_;
  Hooks hooks_;
  scene::Ref<scene::Node> toast_;
  scene::Ref<scene::Node> leaderboard_;
  scene::Ref<scene::Node> message_;
  std::deque<std::string> waiting_;
  std::string shownText_;
  bool hold_ = false;
};
