#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/core/Math.h"
#include "scene/core/World.h"
#include "scene/host/Device.h"

// A recorded game as text: what the game started from, then what came in from outside, each
// with the frame before which it arrived, and check digests of the game's event log.
//
//   orbelle-recording 1
//   seed 5
//   screen 480x800
//   fps 60
//   clock 2025-03-01 18:04:09 6        local date, time and day of the week at the start
//   developer 0
//   37 down 240.5 610.25               pointer down, move, up at screen pixels
//   120 level 3                        a level chosen on the map, as its thumbnail does
//   300 focus-lost                     or focus-gained
//   600 check 8c1f0e2d3b4a5968         the event log's digest after that frame
//   9000 end 2f0e9c8d7b6a5f41          the game ended after that frame, with that digest
//
// The frames of events never go down. A recording without its end line is one whose game did
// not end normally; it replays up to its last event.
//
// A daily game's recording starts with the daily game, not with the program: three more header
// lines, frames counted from the daily game's start, and the score on the end line.
//
//   version 0.1.0                      the game that played it
//   daily 2027-01-03                   the UTC day of the board
//   start 37.25                        the frame clock just before the daily game's first frame
//   3900 end 2f0e9c8d7b6a5f41 score 1234
struct Recording {
  static constexpr const char* kMagic = "orbelle-recording 1";

  struct Event {
    enum class Kind { Down, Move, Up, Level, FocusGained, FocusLost, Check, End };
    uint64_t frame = 0;
    Kind kind = Kind::Down;
    scene::Vec2 at{};     // pointer events
    int level = 0;        // Level
    uint64_t digest = 0;  // Check, End
    int score = -1;       // End of a daily game
  };

  uint64_t seed = 1;
  scene::ScreenSize screen{480, 800};
  int fps = 60;
  scene::LocalDateTime clock;
  bool developer = false;
  std::string version;  // empty: not given
  std::string daily;    // YYYY-MM-DD of a daily game's recording, else empty
  double start = 0;     // a daily game's frame clock before its first frame
  std::vector<Event> events;

  std::string headerText() const;
  static std::string eventLine(const Event& e);
  // Nothing, with the reason (and its line) in `why`, when the text is not a recording.
  static std::optional<Recording> parse(std::string_view text, std::string* why);

  // The end line, when there is one.
  const Event* end() const;
  // The frame the replay stops after: the end, or else the last event's.
  uint64_t lastFrame() const;
};

// `start` moved on by whole seconds: the local clock of a recorded game follows its frame clock.
scene::LocalDateTime laterBy(const scene::LocalDateTime& start, double seconds);
