#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/GameMode.h"
#include "scene/core/Math.h"
#include "scene/core/Object.h"
#include "scene/core/Random.h"

class GameControl;
class MainPage;
class WindowsBase;
namespace scene {
class World;
}

// Plays levels through the game the way a player does: it presses the pointer at design points
// (taps and drags), picks swaps as a sensible player would, presses the windows' buttons, and
// checks the board's invariants every time it comes to rest.
class Autoplay {
 public:
  struct Options {
    int first = 1;
    int last = 1;
    uint64_t seed = 1;
    // A level that has not ended after this many frames counts as stuck.
    uint64_t maxFramesPerLevel = 200000;
    // Times the range is played, one after the other, in this one game.
    int rounds = 1;
    // A memory line every this many levels, and one at the end.
    int sampleEvery = 100;
    // A timed or endless game instead of levels, reached through the menu's modes page; then
    // `rounds` games are played, one after the other through "Play Again".
    std::optional<GameMode> mode;
    // Today's daily game instead of levels: played (once a day per data folder), uploaded, and
    // its leaderboard shown.
    bool daily = false;
  };
  struct LevelResult {
    int level = 0;
    bool completed = false;
    int swaps = 0;
    int score = 0;
    uint64_t frames = 0;
    int hits = 0;
    int needed = 0;
  };

  Autoplay(scene::World& world, Options options, std::function<void(const std::string&)> out);

  // Runs before each frame: looks at the game and queues the next pointer events.
  void beforeFrame();
  bool done() const { return state_ == State::Done; }
  // Exit codes: a broken board rule (or a level that never ends) outweighs a level that could
  // not be loaded.
  static constexpr int kExitBrokenRule = 3;
  static constexpr int kExitUnavailable = 5;
  // 0 when every level was played without a broken invariant.
  int exitCode() const {
    if (!broken_.empty() || stuck_) return kExitBrokenRule;
    return unavailable_.empty() ? 0 : kExitUnavailable;
  }
  const std::vector<LevelResult>& results() const { return results_; }
  const std::vector<std::string>& brokenInvariants() const { return broken_; }
  std::string summary(double seconds) const;
  // Told of each level chosen on the map, which is not a pointer event (a recorder keeps it).
  void onLevelChosen(std::function<void(int level)> fn) { chosen_ = std::move(fn); }
  // "memory: 100 levels, rss 51.2 MB, live nodes 1234"
  std::string memoryLine() const;
  // While true, the daily game's upload or leaderboard is still being answered.
  void onDailyBusy(std::function<bool()> fn) { dailyBusy_ = std::move(fn); }

 private:
  enum class State { WaitGame, StartLevel, Navigate, Playing, LeaveLevel, Done };
  struct PointerStep {
    enum class Kind { Down, Move, Up } kind;
    scene::Vec2 design;
  };

  GameControl* control() const;
  MainPage* board() const;
  bool pageSwitching() const;
  void play(MainPage& page);
  void pressWindowButton(MainPage& page);
  void finishLevel(MainPage& page);
  // The next press on the way to a board of options_.mode; false when there is none to make.
  bool navigateToMode();
  void queueSwap(MainPage& page);
  void send(const PointerStep& step);
  bool sendPending();
  // Presses the OK of a host message window that is up; false when there is none.
  bool answerMessage();
  scene::Vec2 screenOf(scene::Vec2 design) const;
  void fail(const std::string& what);
  void sampleMemory();
  void playDaily();
  void settleDaily();
  void playDailyBoard();
  void finishDaily(int score);
  // The steps of beforeFrame, one per state.
  void waitForGame();
  void startNext();
  bool takeModeBoard();
  bool takeLevelBoard();
  bool openLevel();
  void playLevel();
  void leaveLevel();

  scene::World& world_;
  Options options_;
  std::function<void(const std::string&)> out_;
  scene::Random random_;
  State state_ = State::WaitGame;
  int level_ = 0;
  int round_ = 0;
  size_t sampled_ = 0;  // levels played at the last memory line
  std::function<void(int)> chosen_;
  uint64_t levelFrames_ = 0;
  uint64_t totalFrames_ = 0;
  int swaps_ = 0;
  int lastScore_ = 0;
  int waitFrames_ = 0;
  std::vector<PointerStep> pending_;
  scene::Ref<MainPage> page_;
  std::vector<LevelResult> results_;
  std::vector<std::string> broken_;
  std::vector<int> unavailable_;  // levels that could not be loaded
  bool stuck_ = false;
  bool recorded_ = false;
  int asked_ = 0;  // requests for the current level that led back to the map
  // The windows of the board just left; each must be gone with it.
  std::vector<scene::Ref<WindowsBase>> windows_;
  int windowFrames_ = 0;
  // The daily game.
  enum class DailyStep { Settle, WaitBoard, Playing, Upload, ShowBoard, Done };
  DailyStep dailyStep_ = DailyStep::Settle;
  std::string dailyDay_;
  std::function<bool()> dailyBusy_;
};
