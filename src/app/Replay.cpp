#include "app/Replay.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "shell/GameControl.h"

namespace fs = std::filesystem;
using Kind = Recording::Event::Kind;

namespace {

// Checks and the end describe a frame that has already run; the other kinds wait for the next one.
bool isInput(Kind k) {
  return k != Kind::Check && k != Kind::End;
}

std::string hex(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

// --- Recorder ------------------------------------------------------------------------------------

std::unique_ptr<Recorder> Recorder::open(const std::string& path, const Recording& header,
                                         scene::World& world, std::string* why) {
  // An existing file at this path is emptied.
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (why)
      *why =
          "cannot write " + path + ": " + std::error_code(errno, std::generic_category()).message();
    return nullptr;
  }
  // From here the Recorder owns the file and closes it in its destructor.
  std::unique_ptr<Recorder> r(new Recorder(f, world));
  const std::string text = header.headerText();
  // A header that could not be written leaves ok_ false, which finish() reports at the end.
  r->ok_ = std::fputs(text.c_str(), f) >= 0 && std::fflush(f) == 0;
  return r;
}

Recorder::Recorder(std::FILE* file, scene::World& world) : file_(file), world_(world) {
  world_.setInputListener([this](scene::World::Input input, scene::Vec2 at) {
    Recording::Event e;
    switch (input) {
      case scene::World::Input::Down:
        e.kind = Kind::Down;
        break;
      case scene::World::Input::Move:
        e.kind = Kind::Move;
        break;
      case scene::World::Input::Up:
        e.kind = Kind::Up;
        break;
      case scene::World::Input::FocusGained:
        e.kind = Kind::FocusGained;
        break;
      case scene::World::Input::FocusLost:
        e.kind = Kind::FocusLost;
        break;
    }
    e.at = at;
    if (compact_) {
      if (e.kind == Kind::Move) {
        e.frame = world_.frameCount() - origin_ + 1;
        move_ = e;
        return;
      }
      if (e.kind == Kind::Down || e.kind == Kind::Up) {
        move_.reset();
        held_ = e.kind == Kind::Down;
      }
    }
    write(e);
  });
}

Recorder::~Recorder() {
  world_.setInputListener({});
  std::fclose(file_);
}

void Recorder::write(const Recording::Event& event, bool framed) {
  Recording::Event e = event;
  // Whatever comes in between frames is handled by the next one.
  if (isInput(e.kind) && !framed) e.frame = world_.frameCount() - origin_ + 1;
  const std::string line = Recording::eventLine(e) + "\n";
  ok_ = ok_ && std::fputs(line.c_str(), file_) >= 0;
  dirty_ = true;
}

void Recorder::levelChosen(int level) {
  Recording::Event e;
  e.kind = Kind::Level;
  e.level = level;
  write(e);
}

void Recorder::afterFrame(uint64_t digest) {
  if (move_ && held_) write(*move_, true);
  move_.reset();
  const uint64_t frame = world_.frameCount() - origin_;
  if (frame % kCheckFrames == 0) {
    Recording::Event e;
    e.kind = Kind::Check;
    e.frame = frame;
    e.digest = digest;
    write(e);
  }
  if (dirty_) ok_ = ok_ && std::fflush(file_) == 0;
  dirty_ = false;
}

bool Recorder::finish(uint64_t digest, int score) {
  Recording::Event e;
  e.kind = Kind::End;
  e.frame = world_.frameCount() - origin_;
  e.digest = digest;
  e.score = score;
  write(e);
  ok_ = ok_ && std::fflush(file_) == 0;
  dirty_ = false;
  return ok_;
}

// --- Replayer ------------------------------------------------------------------------------------

Replayer::Replayer(scene::World& world, Recording recording)
    : world_(world), recording_(std::move(recording)) {}

bool Replayer::beforeFrame(std::string* why) {
  const uint64_t frame = this->frame() + 1;
  const auto& events = recording_.events;
  for (; next_ < events.size() && events[next_].frame <= frame; ++next_) {
    const Recording::Event& e = events[next_];
    switch (e.kind) {
      case Kind::Down:
        world_.pointerDown(e.at);
        break;
      case Kind::Move:
        world_.pointerMove(e.at);
        break;
      case Kind::Up:
        world_.pointerUp(e.at);
        break;
      case Kind::FocusGained:
      case Kind::FocusLost:
        world_.focus(e.kind == Kind::FocusGained);
        break;
      case Kind::Level: {
        GameControl* c = GameControl::find(world_);
        if (!c) {
          if (why)
            *why = "frame " + std::to_string(frame) + ": no game to choose level " +
                   std::to_string(e.level) + " in";
          return false;
        }
        c->LevelSelectHandle(e.level);
        break;
      }
      case Kind::Check:
      case Kind::End:
        break;
    }
  }
  return true;
}

bool Replayer::afterFrame(uint64_t digest, std::string* why) {
  const uint64_t frame = this->frame();
  const auto& events = recording_.events;
  for (; check_ < events.size() && events[check_].frame <= frame; ++check_) {
    const Recording::Event& e = events[check_];
    // The end is compared once the game has written its last line.
    if (e.kind != Kind::Check) continue;
    if (e.digest != digest) {
      if (why)
        *why = "the game went another way than the recorded one between frames " +
               std::to_string(agreed_) + " and " + std::to_string(frame) + " (event log digest " +
               hex(digest) + ", recorded " + hex(e.digest) + ")";
      return false;
    }
    agreed_ = frame;
  }
  return true;
}

bool Replayer::done() const {
  return frame() >= recording_.lastFrame();
}

bool Replayer::finish(uint64_t digest, std::string* why, std::string* note) const {
  const Recording::Event* end = recording_.end();
  if (!end) {
    if (note)
      *note = "the recording has no end (its game did not end normally); replayed to frame " +
              std::to_string(frame());
    return true;
  }
  if (frame() < end->frame) {
    if (note)
      *note = "stopped at frame " + std::to_string(frame()) +
              ", before the recorded game's end at frame " + std::to_string(end->frame);
    return true;
  }
  if (digest != end->digest) {
    if (why)
      *why = "the game went another way than the recorded one between frames " +
             std::to_string(agreed_) + " and " + std::to_string(end->frame) +
             " (event log digest " + hex(digest) + ", recorded " + hex(end->digest) + ")";
    return false;
  }
  return true;
}

// --- FreshDataFolder -----------------------------------------------------------------------------

std::unique_ptr<FreshDataFolder> FreshDataFolder::make(const std::string& asked, std::string* why) {
  std::error_code ec;
  if (!asked.empty()) {
    // A plain file at this path is refused as well. On an error is_directory and is_empty answer
    // false, so a folder that cannot be looked into is refused too.
    if (fs::exists(asked, ec) && (!fs::is_directory(asked, ec) || !fs::is_empty(asked, ec))) {
      if (why)
        *why = "the data folder " + asked + " is not empty; a recorded game starts from none";
      return nullptr;
    }
    fs::create_directories(asked, ec);
    // create_directories returns false for a folder that already exists, so the error code decides
    // here, not the result.
    if (ec) {
      if (why) *why = "cannot make the data folder " + asked + ": " + ec.message();
      return nullptr;
    }
    // The caller's own folder is kept at the end, with what the game saved in it.
    return std::unique_ptr<FreshDataFolder>(new FreshDataFolder(asked, false));
  }
  static std::atomic<int> count{0};
  // The process id keeps programs running at the same time apart, the counter several folders
  // within one of them.
  const fs::path path =
      fs::temp_directory_path(ec) /
      ("orbelle-replay-" + std::to_string(getpid()) + "-" + std::to_string(count++));
  // An earlier process with the same id may have left a folder behind. Below, true from
  // create_directories means that the folder is newly made.
  fs::remove_all(path, ec);
  if (!fs::create_directories(path, ec)) {
    if (why)
      *why = "cannot make a data folder in " + path.parent_path().string() + ": " + ec.message();
    return nullptr;
  }
  return std::unique_ptr<FreshDataFolder>(new FreshDataFolder(path.string(), true));
}

FreshDataFolder::~FreshDataFolder() {
  // Passing an error code keeps remove_all from throwing out of the destructor when a file cannot
  // be removed.
  std::error_code ec;
  if (remove_) fs::remove_all(path_, ec);
}
