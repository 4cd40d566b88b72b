#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Recording.h"

namespace scene {
class World;
}

// Writes a recording while the game runs: the header at once, then each event as it comes in,
// flushed every frame, so a game that dies still leaves what led there.
class Recorder {
 public:
  // A check line every this many frames.
  static constexpr uint64_t kCheckFrames = 600;

  // Nothing (the reason in `why`) when the file cannot be written.
  static std::unique_ptr<Recorder> open(const std::string& path, const Recording& header,
                                        scene::World& world, std::string* why);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // A level chosen on the map by the host (autoplay), before the next frame.
  void levelChosen(int level);
  // After each frame, with the event log's digest.
  void afterFrame(uint64_t digest);
  // The end line (with a daily game's score); true when everything reached the file.
  bool finish(uint64_t digest, int score = -1);
  // Frames are counted from this world frame on (a daily game's recording starts mid-run).
  void setFrameOrigin(uint64_t frame) { origin_ = frame; }
  // Keeps only the pointer moves the game can tell apart: the world reads the pointer's place
  // once a frame, for a press held down, so a move counts only when it is the frame's last
  // pointer event and the pointer is down. A daily game's recording stays small this way.
  void keepOnlyMovesThatCount() { compact_ = true; }

 private:
  Recorder(std::FILE* file, scene::World& world);
  // `framed`: the event carries its frame already.
  void write(const Recording::Event& e, bool framed = false);

  std::FILE* file_;
  scene::World& world_;
  uint64_t origin_ = 0;
  bool compact_ = false;
  bool held_ = false;
  std::optional<Recording::Event> move_;  // the frame's last move so far, when compacting
  bool ok_ = true;
  bool dirty_ = false;
};

// Plays a recording back: before each frame, what came in before it in the recorded game;
// after each frame, the event log's digest against the recorded checks.
class Replayer {
 public:
  Replayer(scene::World& world, Recording recording);

  // False, with the reason, when the recorded input cannot be given to this game.
  bool beforeFrame(std::string* why);
  // False, with the reason, when the game has gone another way than the recorded one.
  bool afterFrame(uint64_t digest, std::string* why);
  bool done() const;
  // After the game's last line: false, with the reason, when it ended another way. A recording
  // without its end is replayed as far as it goes (`note` says so).
  bool finish(uint64_t digest, std::string* why, std::string* note) const;
  const Recording& recording() const { return recording_; }
  // The recording's frame 0 is this world frame (a daily game's recording starts mid-run).
  void setFrameOrigin(uint64_t frame) { origin_ = frame; }

 private:
  uint64_t frame() const { return world_.frameCount() - origin_; }

  scene::World& world_;
  Recording recording_;
  uint64_t origin_ = 0;
  size_t next_ = 0;      // the next event to give
  size_t check_ = 0;     // the next check or end to compare
  uint64_t agreed_ = 0;  // the frame of the last check that matched
};

// A data folder for a recorded or replayed game, which must start from nothing saved: the one
// asked for when it is empty or new, else a new one in the temporary folder, removed at the end.
class FreshDataFolder {
 public:
  // Nothing (the reason in `why`) when `asked` holds files or no folder can be made.
  static std::unique_ptr<FreshDataFolder> make(const std::string& asked, std::string* why);
  ~FreshDataFolder();
  FreshDataFolder(const FreshDataFolder&) = delete;
  FreshDataFolder& operator=(const FreshDataFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  FreshDataFolder(std::string path, bool remove) : path_(std::move(path)), remove_(remove) {}
  std::string path_;
  bool remove_;
};
