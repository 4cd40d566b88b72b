#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Recording.h"
#include "scene/core/Object.h"

class EventLog;
class MainPage;
class Recorder;
namespace scene {
class World;
}

// The host's side of a daily game. The game asks for one (the modes page's Daily button, or
// autoplay); before the next frame the session starts it the same way a replay does, so that
// the server's replay of the recording meets the same game:
//   - frames from then on run on a stepped clock, `start` + n × 1/60 s, whatever the window's
//     pace, and every frame runs;
//   - the engine's random source is seeded from the day (the board has its own, also the day's);
//   - a digest-only event log and, in a normal game, a recording start with the daily game,
//     their frames counted from its start.
// When the board's game ends (its clock ran out or no swap was left) the recording gets its end
// line with the score, and the game is handed its text to upload. A board left before its end
// leaves a recording without an end, which is never uploaded.
class DailySession {
 public:
  // How a recorded daily game is handed to the game: its day, score and recording text.
  using Finished = std::function<void(const std::string& day, int score, const std::string& text)>;

  struct Setup {
    std::string version;  // the game's
    // The file of a day's recording; none: no recording (a replay, or a whole-game recording).
    std::function<std::string(const std::string& day)> recordPath;
    scene::ScreenSize screen{480, 800};
    bool developer = false;
  };

  DailySession(scene::World& world, Setup setup, Finished finished);
  ~DailySession();
  DailySession(const DailySession&) = delete;
  DailySession& operator=(const DailySession&) = delete;

  // The game asks for the daily game of `day` (YYYY-MM-DD).
  void request(const std::string& day);
  // Before each frame: starts a requested game once the pages are still.
  void beforeFrame();
  // A replay's start: the recorded day, start time and seed, at once (the pages must be still).
  bool beginReplay(const Recording& recording, std::string* why);
  // The frame time of the next frame while a daily game runs.
  bool active() const { return active_; }
  double nextFrameTime() const;
  // After each frame: the log, the recording, and the end of the game.
  void afterFrame();
  // The daily event log's digest (0 before a game).
  uint64_t digest() const;
  uint64_t frameOrigin() const { return origin_; }
  // The board of the daily game under way, null once it is gone.
  MainPage* board() const;
  // The score of a daily board whose game has ended, else nothing.
  static std::optional<int> endedScore(const MainPage& page);
  // The last daily game's end: its score and frame (counted from its start); nothing before.
  std::optional<int> endScore() const { return endScore_; }
  uint64_t endFrame() const { return endFrame_; }

 private:
  void begin(const std::string& day, double start, uint64_t seed);
  void end();

  scene::World& world_;
  Setup setup_;
  Finished finished_;
  std::string requested_;
  bool active_ = false;
  std::string day_;
  double start_ = 0;
  uint64_t origin_ = 0;
  std::shared_ptr<EventLog> log_;
  std::unique_ptr<Recorder> recorder_;
  std::string recordFile_;
  scene::Ref<MainPage> board_;
  bool boardSeen_ = false;
  std::optional<int> endScore_;
  uint64_t endFrame_ = 0;
};
