#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "board/BoardObserver.h"
#include "scene/core/Object.h"

class MainPage;
namespace scene {
class Node;
class World;
}  // namespace scene

// What a game did, one line per event, each with its frame: the pages shown, the swaps tried,
// the waves, the scores, the board's windows, and the whole board every time it comes to rest.
// Two games are the same game when their logs are the same bytes; the digest sums them up.
//
//   frame 300 page MainPage level 3     frame 812 swap 3,4-3,5 valid     frame 830 wave 5
//   frame 900 score 125                 frame 1500 window completed      frame 9000 quit
//   frame 360 rest 1234...  (64 squares, rows from the top: '#' hole, '.' no gem, '1'-'7',
//                            'a'-'g' colour bombs, 'B' bomb, 'L' line bomb, 'X' cross bomb)
//
// It only reads the game; it hears the board through the board's observer, which it installs
// on each board it sees. Hold it in a shared_ptr: the boards keep a weak handle.
class EventLog final : public BoardObserver, public std::enable_shared_from_this<EventLog> {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // With an empty sink only the digest is kept.
  EventLog(const scene::World& world, Sink sink);

  // After each frame: pages, windows and boards at rest.
  void afterFrame();
  // The last line, when the game ends.
  void quit();
  // A log begun mid-run (a daily game's): frames counted from `frame`, and the page already
  // shown left unsaid, so that only what follows is logged.
  void startAt(uint64_t frame);
  // Frames counted by the frame clock, one every `frame` seconds, rather than as they run: the
  // same stamps for a host that skips the frames nothing is due in as for one that runs all.
  void countByClock(double frame) { clockFrame_ = frame; }

  // FNV-1a over every line written so far, each with its newline.
  uint64_t digest() const { return digest_; }
  uint64_t lines() const { return lines_; }

  void swapTried(const FieldIndex& from, const FieldIndex& to, bool valid) override;
  void waveStarted(int squares) override;
  void scoreChanged(int score) override;

  static std::string boardPicture(const MainPage& page);

 private:
  void write(const std::string& what);
  void watchBoard(MainPage& page);

  const scene::World& world_;
  Sink sink_;
  uint64_t digest_;
  uint64_t lines_ = 0;
  uint64_t origin_ = 0;
  double clockFrame_ = 0;         // 0: frames as they run
  scene::Ref<scene::Node> page_;  // the page last reported as shown
  scene::Ref<MainPage> board_;    // the board whose observer this is
  bool atRest_ = false;
  std::array<bool, 4> windows_{};  // completed, over, paused, record
};
