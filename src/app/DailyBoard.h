#pragma once

#include <functional>
#include <memory>
#include <string>

#include "scene/core/Object.h"

class DesktopActivity;
namespace scene {
class Node;
class WebRequest;
class World;
}  // namespace scene

// The daily game's results and leaderboard on the desktop, at the sync service's "/daily":
// the finished game's recording is uploaded with its score (and sent again, from its file, when
// it could not go); the leaderboard window shows the day's top 10 and the player's place, or,
// offline, the player's own result and a line saying the board is offline. A refusal's reason
// is shown in a message window; the local result and best stay as they are.
class DailyBoard {
 public:
  struct Setup {
    std::string url;           // the sync service's address + "/daily"
    std::string recordFolder;  // where the daily games' recordings are kept ("DAY.rec")
  };
  DailyBoard(scene::World& world, DesktopActivity& activity, Setup setup);
  ~DailyBoard();
  DailyBoard(const DailyBoard&) = delete;
  DailyBoard& operator=(const DailyBoard&) = delete;

  // The file of a day's recording.
  std::string recordingPath(const std::string& day) const;
  // A finished daily game: its result goes to the server.
  void submit(const std::string& day, int score, const std::string& recording);
  // The leaderboard of `day` over the game; it fills in as the server answers.
  void show(const std::string& day);
  // After each frame: the answers that came in.
  void afterFrame();
  // Requests under way.
  bool busy() const;
  scene::Node* window() const { return window_.get(); }
  void close();

 private:
  void upload(const std::string& day, int score, const std::string& recording);
  void askBoard(const std::string& day);
  void uploadAnswered();
  void boardAnswered();
  void showOffline();
  void refused(const std::string& day, const std::string& reason);

  scene::World& world_;
  DesktopActivity& activity_;
  Setup setup_;
  std::shared_ptr<scene::WebRequest> upload_;
  std::string uploadDay_;
  bool boardAfterUpload_ = false;
  std::shared_ptr<scene::WebRequest> board_;
  std::string boardDay_;
  scene::Ref<scene::Node> window_;
};
