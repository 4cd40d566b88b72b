#include "app/DailySession.h"

#include <cmath>
#include <utility>

#include "app/EventLog.h"
#include "app/FramePacing.h"
#include "app/Replay.h"
#include "board/MainPage.h"
#include "data/DailyChallenge.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/host/Device.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "shell/DailyGame.h"
#include "shell/GameControl.h"

namespace {

// A recording of a daily game stays far below this; the server takes 256 KiB.
constexpr size_t kRecordingCap = 1u << 20;

}  // namespace

DailySession::DailySession(scene::World& world, Setup setup, Finished finished)
    : world_(world), setup_(std::move(setup)), finished_(std::move(finished)) {}

DailySession::~DailySession() = default;

void DailySession::request(const std::string& day) {
  if (active_) {
    scene::Log::warn("daily: a daily game is under way already");
    return;
  }
  requested_ = day;
}

void DailySession::beforeFrame() {
  if (requested_.empty() || active_) return;
  GameControl* c = GameControl::find(world_);
  // Not while a page slides: a replay starts from still pages too.
  if (!c || !c->CurGameView || c->PreGameView) return;
  const std::optional<daily::Day> d = daily::parse(requested_);
  const std::string day = std::exchange(requested_, {});
  if (!d) {
    scene::Log::error("daily: no such day ", day);
    return;
  }
  begin(day, world_.time(), daily::worldSeed(*d));
  if (setup_.recordPath) {
    recordFile_ = setup_.recordPath(day);
    Recording header;
    header.version = setup_.version;
    header.daily = day;
    header.start = start_;
    header.seed = daily::worldSeed(*d);
    header.screen = setup_.screen;
    header.fps = framepacing::kFps;
    header.clock = scene::localDateTime();
    header.developer = setup_.developer;
    std::string why;
    recorder_ = Recorder::open(recordFile_, header, world_, &why);
    if (recorder_) {
      recorder_->setFrameOrigin(origin_);
      recorder_->keepOnlyMovesThatCount();
    }
    if (!recorder_) scene::Log::error("daily: no recording: ", why);
  }
  dailygame::start(*c, day);
}

bool DailySession::beginReplay(const Recording& r, std::string* why) {
  GameControl* c = GameControl::find(world_);
  if (!c || !c->CurGameView || c->PreGameView) {
    if (why) *why = "the game did not come up";
    return false;
  }
  if (!daily::parse(r.daily)) {
    if (why) *why = "no such day " + r.daily;
    return false;
  }
  if (!(r.start >= world_.time())) {
    if (why) *why = "the daily game starts before the game could have been up";
    return false;
  }
  begin(r.daily, r.start, r.seed);
  dailygame::start(*c, r.daily);
  return true;
}

void DailySession::begin(const std::string& day, double start, uint64_t seed) {
  active_ = true;
  day_ = day;
  start_ = start;
  origin_ = world_.frameCount();
  boardSeen_ = false;
  board_ = nullptr;
  endScore_.reset();
  world_.random().seed(seed);
  log_ = std::make_shared<EventLog>(world_, EventLog::Sink{});
  log_->startAt(origin_);
  scene::Log::info("daily: the game of ", day, " starts at frame ", origin_);
}

double DailySession::nextFrameTime() const {
  return start_ + static_cast<double>(world_.frameCount() + 1 - origin_) * framepacing::kFrame;
}

uint64_t DailySession::digest() const {
  return log_ ? log_->digest() : 0;
}

MainPage* DailySession::board() const {
  return board_.get();
}

std::optional<int> DailySession::endedScore(const MainPage& page) {
  if (page.dailyDay.empty() || !page.board.m_level_finished) return std::nullopt;
  return page.board.m_level_score;
}

void DailySession::afterFrame() {
  if (!active_) return;
  log_->afterFrame();
  if (recorder_) recorder_->afterFrame(log_->digest());
  if (!boardSeen_) {
    GameControl* c = GameControl::find(world_);
    scene::Node* cur = c ? c->CurGameView.get() : nullptr;
    MainPage* page = cur ? cur->getComponent<MainPage>() : nullptr;
    if (page && page->dailyDay == day_) {
      board_ = page;
      boardSeen_ = true;
    }
    return;
  }
  MainPage* page = board_.get();
  if (!page || page->destroying()) {
    scene::Log::info("daily: the board of ", day_, " was left before its end");
    recorder_.reset();
    end();
    return;
  }
  const std::optional<int> score = endedScore(*page);
  if (!score) return;
  endScore_ = *score;
  endFrame_ = world_.frameCount() - origin_;
  scene::Log::info("daily: the game of ", day_, " ended with ", *score, " at frame ", endFrame_);
  std::string text;
  if (recorder_) {
    const bool whole = recorder_->finish(log_->digest(), *score);
    recorder_.reset();
    const std::optional<std::string> read = scene::readText(recordFile_, kRecordingCap);
    if (whole && read) {
      text = *read;
    } else {
      scene::Log::error("daily: the recording ", recordFile_, " could not be written");
    }
  }
  const std::string day = day_;
  end();
  if (finished_ && !text.empty()) finished_(day, *score, text);
}

void DailySession::end() {
  active_ = false;
  board_ = nullptr;
}
