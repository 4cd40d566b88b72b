#include "app/Autoplay.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <utility>

#include <unistd.h>

#include "board/BoardInvariants.h"
#include "board/CellRules.h"
#include "board/MainPage.h"
#include "data/DailyChallenge.h"
#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "levels/LevelPage.h"
#include "prefabs/DesktopOverlays.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/DailyGame.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "shell/ModesPage.h"
#include "windows/ComlpetedWin.h"
#include "windows/ModeOverWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/ResumeWin.h"
#include "windows/WindowsBase.h"
#include "windows/newRecordWin.h"

namespace {

// A window's buttons answer once it has come in; this is comfortably after that.
constexpr int kWindowSettleFrames = 90;
// Times a level is asked for before it counts as one that cannot be loaded.
constexpr int kMaxLevelRequests = 3;
// Frames between the steps of a tap or a drag, and after a swap before looking again.
constexpr int kStepFrames = 2;

using Board = MainPage::Board;

// A square without a back and a negative count both give 0, so judge can use the result directly
// as a weight.
int hitsLeft(const Board& b, const FieldIndex& F) {
  const Back* back = b.backAt(F).get();
  return back ? std::max(back->m_dets_number(), 0) : 0;
}

// The squares a set-off bomb at F reaches on the board as it is.
std::vector<FieldIndex> bombReach(const Board& b, const FieldIndex& F, int type) {
  std::vector<FieldIndex> out{F};
  if (type == GameConfig::BOMB) {
    for (const FieldIndex& Q : b.getNearestCells(F)) out.push_back(Q);
    return out;
  }
  // Stops at the first square where hasBackAndCell fails, so nothing beyond a gap counts as
  // reached.
  auto walk = [&](int di, int dj) {
    for (FieldIndex Q(F.I + di, F.J + dj); b.hasBackAndCell(Q); Q = FieldIndex(Q.I + di, Q.J + dj))
      out.push_back(Q);
  };
  walk(0, -1);
  walk(0, 1);
  if (type == GameConfig::BOMB_4X) {
    walk(-1, 0);
    walk(1, 0);
  }
  return out;
}

// How much a player would like the swap: brick hits first, then long lines and bonuses.
int judge(Board& b, const Move& m) {
  const Cell* src = b.cellAt(m.SRC).get();
  const Cell* dest = b.cellAt(m.DEST).get();
  if (!src || !dest) return -1;
  const int ts = src->getType();
  const int td = dest->getType();
  std::set<std::pair<int, int>> squares;
  int value = 0;
  // Each type is paired with the square it moves to, because a bonus is judged from where it
  // lands, not from where it started.
  for (const auto& [at, type] : {std::pair{m.DEST, ts}, std::pair{m.SRC, td}}) {
    if (!CellRules::isOrdinaryBonus(type)) continue;
    value += 40;
    for (const FieldIndex& Q : bombReach(b, at, type)) squares.insert({Q.I, Q.J});
  }
  // No bonus reaches anything here, so the value must come from lines. The swap is made on the
  // real board, measured and undone by the same exchange below; returning in between would leave
  // the board altered.
  if (squares.empty()) {
    Board::Exchange2AryCell(b.m_cells, m.SRC.I, m.SRC.J, m.DEST.I, m.DEST.J);
    for (const FieldIndex& F : {m.SRC, m.DEST}) {
      const auto v = b.getVertMatches(F, false, 0);
      const auto h = b.getHorizMatches(F, false, 0);
      const int vl = v ? static_cast<int>(v->size()) : 0;
      const int hl = h ? static_cast<int>(h->size()) : 0;
      if (vl >= 3)
        for (const FieldIndex& Q : *v) squares.insert({Q.I, Q.J});
      if (hl >= 3)
        for (const FieldIndex& Q : *h) squares.insert({Q.I, Q.J});
      // Four or more in a line, or lines of three both ways through the square, earn the extra. It
      // is tested for both ends of the swap, so one move can earn it twice.
      if (vl >= 4 || hl >= 4 || (vl >= 3 && hl >= 3)) value += 25;
    }
    Board::Exchange2AryCell(b.m_cells, m.SRC.I, m.SRC.J, m.DEST.I, m.DEST.J);
  }
  // The set counts a square once even when lines or blasts overlap. Three squares without bricks
  // give 30; if one of them needs 2 more hits it gives 10 + 15 * 2 = 40, and the swap is worth 60.
  for (const auto& [i, j] : squares) {
    const FieldIndex Q(i, j);
    value += 10 + 15 * hitsLeft(b, Q);
    if (const Cell* g = b.cellAt(Q).get(); g && CellRules::isColorBomb(g->getType())) value += 30;
  }
  return value;
}

// Resident memory from /proc; 0 where there is none.
uint64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0;
  uint64_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  // statm counts pages, not bytes: 2560 resident pages of 4096 bytes are 10485760 bytes, which
  // memoryLine prints as 10.0 MB.
  const long page = sysconf(_SC_PAGESIZE);
  return resident * static_cast<uint64_t>(page > 0 ? page : 4096);
}

}  // namespace

// The seed decides between equally good swaps and between tapping and dragging.
Autoplay::Autoplay(scene::World& world, Options options,
                   std::function<void(const std::string&)> out)
    : world_(world), options_(options), out_(std::move(out)), random_(options.seed) {
  level_ = options_.first;
}

GameControl* Autoplay::control() const {
  return GameControl::find(world_);
}

// Null unless the current view is a board page, so on the menu or the map it tells StartLevel that
// there is still a way to go.
MainPage* Autoplay::board() const {
  GameControl* c = control();
  scene::Node* cur = c ? c->CurGameView.get() : nullptr;
  return cur ? cur->getComponent<MainPage>() : nullptr;
}

// A missing control or current view counts as switching too. StartLevel relies on this: once it
// gets false, it uses both without checking again.
bool Autoplay::pageSwitching() const {
  GameControl* c = control();
  return !c || c->PreGameView || !c->CurGameView;
}

scene::Vec2 Autoplay::screenOf(scene::Vec2 design) const {
  const scene::Camera* cam = world_.mainCamera();
  if (!cam) return {0, 0};
  return cam->worldToScreen({CoordinateSystem::FlashXToWorldX(design.x) / 100,
                             CoordinateSystem::FlashYToWorldY(design.y) / 100, 0});
}

// The design position is turned into a screen position only now, so a queued gesture follows the
// camera as it is when the step is sent.
void Autoplay::send(const PointerStep& step) {
  const scene::Vec2 at = screenOf(step.design);
  switch (step.kind) {
    case PointerStep::Kind::Down:
      world_.pointerDown(at);
      break;
    case PointerStep::Kind::Move:
      world_.pointerMove(at);
      break;
    case PointerStep::Kind::Up:
      world_.pointerUp(at);
      break;
  }
}

// Only logs and records; the caller decides whether play goes on.
void Autoplay::fail(const std::string& what) {
  const std::string line = "autoplay: level " + std::to_string(level_) + ": " + what;
  scene::Log::error(line);
  broken_.push_back(line);
}

void Autoplay::beforeFrame() {
  ++totalFrames_;
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  // A message window of the host lies over everything: read, then OK, as a player does.
  if (pending_.empty() && state_ != State::Done && answerMessage()) return;
  if (options_.daily) {
    playDaily();
    return;
  }
  switch (state_) {
    case State::WaitGame:
      waitForGame();
      return;
    case State::StartLevel:
      startNext();
      return;
    case State::Playing:
      playLevel();
      return;
    case State::Navigate:
      if (sendPending()) return;
      state_ = State::StartLevel;
      return;
    case State::LeaveLevel:
      leaveLevel();
      return;
    case State::Done:
      return;
  }
}

void Autoplay::waitForGame() {
  GameControl* c = control();
  if (c && c->CurGameView && !pageSwitching() && GameControl::GAME_STATE != 0)
    state_ = State::StartLevel;
}

// The next level or game: its board when it is open, else the way to it.
void Autoplay::startNext() {
  // A mode's games count in level_, 1 to rounds.
  const int lastOne = options_.mode ? options_.rounds : options_.last;
  if (!options_.mode && level_ > options_.last && ++round_ < options_.rounds)
    level_ = options_.first;
  if (level_ > lastOne) {
    if (sampled_ != results_.size()) sampleMemory();
    state_ = State::Done;
    return;
  }
  if (pageSwitching()) return;
  if (options_.mode) {
    if (takeModeBoard()) return;
    if (navigateToMode()) state_ = State::Navigate;
    waitFrames_ = kStepFrames;
    return;
  }
  if (takeLevelBoard()) return;
  if (openLevel()) waitFrames_ = kStepFrames;
}

// Starts playing the mode's board when it is the one open.
bool Autoplay::takeModeBoard() {
  MainPage* page = board();
  if (!page || page->mode != *options_.mode || page->board.m_level_finished) return false;
  page_ = page;
  levelFrames_ = 0;
  swaps_ = 0;
  lastScore_ = 0;
  state_ = State::Playing;
  return true;
}

// Starts playing the level's board when it is the one open.
bool Autoplay::takeLevelBoard() {
  MainPage* page = board();
  if (!page || page->level() != level_) return false;
  page_ = page;
  asked_ = 0;
  levelFrames_ = 0;
  swaps_ = 0;
  lastScore_ = 0;
  state_ = State::Playing;
  return true;
}

// The level map reads the level list: start from the menu's play button, then choose the
// level the way the map's thumbnails do. False when the level is skipped: no pause then.
bool Autoplay::openLevel() {
  GameControl* c = control();
  scene::Node* cur = c->CurGameView.get();
  if (MenuPage* menu = cur ? cur->getComponent<MenuPage>() : nullptr) {
    // A game kept from an earlier run is not what autoplay was asked to play: it is
    // discarded at once, and the menu played as it would be without the offer.
    if (menu->ResumeWinObj) menu->KeptGameAnswer(std::string(ResumeWin::kDiscard));
    if (const GameButton* play = menu->PlayButton.get()) {
      const scene::Vec3 at = CoordinateSystem::WorldToFlash(play->node().position());
      using K = PointerStep::Kind;
      pending_ = {{K::Down, {at.x, at.y}}, {K::Up, {at.x, at.y}}};
      state_ = State::Navigate;
    }
  } else if (cur && cur->getComponent<LevelPage>() && cur->getComponent<LevelPage>()->init) {
    // Back on the map after asking: the level could not be loaded. That is no broken rule
    // of the board; say so and go on.
    if (asked_ >= kMaxLevelRequests) {
      unavailable_.push_back(level_);
      out_("level " + std::to_string(level_) + ": not available (it could not be loaded), skipped");
      asked_ = 0;
      ++level_;
      return false;
    }
    ++asked_;
    if (chosen_) chosen_(level_);
    c->LevelSelectHandle(level_);
  }
  return true;
}

void Autoplay::playLevel() {
  MainPage* page = page_.get();
  if (!page || page->destroying()) {
    fail("the board left before the level ended");
    state_ = State::LeaveLevel;
    return;
  }
  ++levelFrames_;
  if (levelFrames_ > options_.maxFramesPerLevel) {
    fail("stuck after " + std::to_string(levelFrames_) + " frames");
    stuck_ = true;
    finishLevel(*page);
    state_ = State::Done;
    return;
  }
  play(*page);
}

void Autoplay::leaveLevel() {
  if (sendPending()) return;
  if (MainPage* page = page_.get()) {
    // Still there: the press did not reach the button yet; press it again.
    if (!page->destroying()) pressWindowButton(*page);
    return;
  }
  for (const scene::Ref<WindowsBase>& w : windows_)
    if (w) fail("a window outlived its board");
  windows_.clear();
  if (!pageSwitching()) {
    // Back on the map, with the board gone.
    if (options_.sampleEvery > 0 &&
        results_.size() % static_cast<size_t>(options_.sampleEvery) == 0)
      sampleMemory();
    ++level_;
    recorded_ = false;
    state_ = State::StartLevel;
  }
}

bool Autoplay::answerMessage() {
  scene::Node* message = prefabs::overlayParent(world_).find(prefabs::kMessageObject);
  if (!message || message->destroying()) return false;
  const scene::Node* ok = message->findDeep(prefabs::kMessageOk);
  if (!ok) return false;
  const scene::Vec3 at = CoordinateSystem::WorldToFlash(ok->position());
  using K = PointerStep::Kind;
  send({K::Down, {at.x, at.y}});
  send({K::Up, {at.x, at.y}});
  waitFrames_ = kStepFrames;
  return true;
}

// One pointer step of the gesture under way, then a pause so the page sees it as a player's.
bool Autoplay::sendPending() {
  // True means this frame went to the gesture and the caller must do nothing more in it.
  if (pending_.empty()) return false;
  send(pending_.front());
  pending_.erase(pending_.begin());
  waitFrames_ = kStepFrames;
  return true;
}

void Autoplay::play(MainPage& page) {
  if (sendPending()) return;
  Board& b = page.board;
  if (page.board.m_level_score < lastScore_) fail("the score went down");
  lastScore_ = b.m_level_score;
  if (b.m_level_finished) {
    pressWindowButton(page);
    // recorded_ turns true in the same call that queues the button press, so LeaveLevel takes over
    // with that press still to send.
    if (recorded_) state_ = State::LeaveLevel;
    return;
  }
  // The field is still sliding in, or something moves.
  if (!page.GameField || page.isRunning() || b.m_paused || !b.atRest()) return;
  for (const std::string& line : BoardInvariants::check(page)) fail(line);
  queueSwap(page);
}

void Autoplay::queueSwap(MainPage& page) {
  Board& b = page.board;
  std::vector<Move> moves;
  for (const Move& m : b.m_possible_moves) {
    // A swap and its reverse are the same move; keeping both would double its chance in the random
    // choice below.
    const bool seen = std::any_of(moves.begin(), moves.end(), [&](const Move& k) {
      return k.equals(m) || (k.SRC.equals(m.DEST) && k.DEST.equals(m.SRC));
    });
    if (!seen && b.cellAt(m.SRC) && b.cellAt(m.DEST)) moves.push_back(m);
  }
  if (moves.empty()) return;  // the level is about to end
  // judge never returns less than -1, so the first move always enters top and the random choice
  // has something to pick from.
  int best = -1;
  std::vector<Move> top;
  for (const Move& m : moves) {
    const int v = judge(b, m);
    if (v > best) {
      best = v;
      top.clear();
    }
    if (v == best) top.push_back(m);
  }
  // The size is passed as the upper bound and the result is used as an index, which relies on
  // range leaving that bound out.
  const Move m = top[static_cast<size_t>(random_.range(0, static_cast<int>(top.size())))];
  const auto a = b.getPointFromIndex(m.SRC);
  const auto d = b.getPointFromIndex(m.DEST);
  const scene::Vec2 from{static_cast<float>(a.x), static_cast<float>(a.y)};
  const scene::Vec2 to{static_cast<float>(d.x), static_cast<float>(d.y)};
  using K = PointerStep::Kind;
  // Either two taps, one on each square, or one drag through the midpoint, so both ways of
  // swapping get exercised.
  if (random_.range(0, 2) == 0) {
    pending_ = {{K::Down, from}, {K::Up, from}, {K::Down, to}, {K::Up, to}};
  } else {
    const scene::Vec2 mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    pending_ = {{K::Down, from}, {K::Move, mid}, {K::Move, to}, {K::Up, to}};
  }
  // Counts swaps as they are queued, before the board has answered.
  ++swaps_;
}

bool Autoplay::navigateToMode() {
  GameControl* c = control();
  scene::Node* cur = c ? c->CurGameView.get() : nullptr;
  const GameButton* target = nullptr;
  if (MenuPage* menu = cur ? cur->getComponent<MenuPage>() : nullptr) {
    // As for a level: a game kept from an earlier run is discarded first.
    if (menu->ResumeWinObj) menu->KeptGameAnswer(std::string(ResumeWin::kDiscard));
    target = menu->ModesButton.get();
  } else if (ModesPage* modes = cur ? cur->getComponent<ModesPage>() : nullptr) {
    if (const ModesPage::Entry* e = modes->entry(*options_.mode)) target = e->Play.get();
  } else if (cur && cur->getComponent<PageInterface>()) {
    // Another page (the level map after a first start, a board of another game): the menu.
    if (c) c->BackToPage(GameControl::MENU_INDEX, nullptr);
    return false;
  }
  if (!target) return false;
  const scene::Vec3 at = CoordinateSystem::WorldToFlash(target->node().position());
  using K = PointerStep::Kind;
  pending_ = {{K::Down, {at.x, at.y}}, {K::Up, {at.x, at.y}}};
  return true;
}

void Autoplay::pressWindowButton(MainPage& page) {
  const GameButton* button = nullptr;
  if (const ModeOverWin* ended = page.ModeOverWinObj.get())
    // Another game through "Play Again" while rounds are left, else back to the modes.
    button = level_ < options_.rounds ? ended->PlayAgain.get() : ended->BackButton.get();
  else if (const ComlpetedWin* win = page.ComlpetedWinObj.get())
    button = win->NextLevel.get();
  else if (const OverWin* lost = page.OverWinObj.get())
    button = lost->PlayAgain.get();
  if (!button) return;
  // Its buttons answer once the window has come in.
  if (++windowFrames_ < kWindowSettleFrames) return;
  windowFrames_ = 0;
  finishLevel(page);
  const scene::Vec3 at = CoordinateSystem::WorldToFlash(button->node().position());
  using K = PointerStep::Kind;
  pending_ = {{K::Down, {at.x, at.y}}, {K::Up, {at.x, at.y}}};
}

void Autoplay::finishLevel(MainPage& page) {
  if (recorded_) return;
  recorded_ = true;
  windows_ = {page.ComlpetedWinObj, page.OverWinObj, page.PausedWinObj, page.newRecordObj,
              page.ModeOverWinObj};
  LevelResult r;
  r.level = level_;
  r.completed = page.board.m_level_finished && page.ComlpetedWinObj;
  r.swaps = swaps_;
  r.score = page.board.m_level_score;
  r.frames = levelFrames_;
  r.hits = page.board.m_curr_backs_detonations;
  r.needed = page.board.m_backs_detonations_num;
  results_.push_back(r);
  char line[160];
  if (options_.mode) {
    const ModeOverWin* ended = page.ModeOverWinObj.get();
    std::snprintf(line, sizeof line, "%s game %d: %s, swaps %d, score %d, frames %llu",
                  std::string(gamemode::name(*options_.mode)).c_str(), r.level,
                  !ended             ? "not ended"
                  : ended->m_time_up ? "time up"
                                     : "no swap left",
                  r.swaps, r.score, static_cast<unsigned long long>(r.frames));
    out_(line);
    return;
  }
  std::snprintf(line, sizeof line, "level %d: %s, swaps %d, score %d, frames %llu, bricks %d/%d",
                r.level, r.completed ? "completed" : "failed", r.swaps, r.score,
                static_cast<unsigned long long>(r.frames), r.hits, r.needed);
  out_(line);
}

// Frames on a still menu before the daily game starts: start-up's own requests have their
// answers by then, so nothing of start-up comes over the board later.
constexpr int kDailySettleFrames = 60;

void Autoplay::playDaily() {
  const bool busy = dailyBusy_ && dailyBusy_();
  switch (dailyStep_) {
    case DailyStep::Settle:
      settleDaily();
      return;
    case DailyStep::WaitBoard:
      if (MainPage* page = board(); page && page->dailyDay == dailyDay_ && !pageSwitching()) {
        page_ = page;
        swaps_ = 0;
        lastScore_ = 0;
        dailyStep_ = DailyStep::Playing;
      } else if (++levelFrames_ > 600) {
        fail("the daily game did not start");
        stuck_ = true;
        dailyStep_ = DailyStep::Done;
        state_ = State::Done;
      }
      return;
    case DailyStep::Playing:
      playDailyBoard();
      return;
    case DailyStep::Upload:
      if (busy) return;
      dailygame::showBoard(dailyDay_);
      dailyStep_ = DailyStep::ShowBoard;
      waitFrames_ = kStepFrames;
      return;
    case DailyStep::ShowBoard:
      if (busy) return;
      dailyStep_ = DailyStep::Done;
      state_ = State::Done;
      return;
    case DailyStep::Done:
      return;
  }
}

// Once the game has settled: today's board asked for, or its leaderboard when it was played.
void Autoplay::settleDaily() {
  GameControl* c = control();
  if (!c || pageSwitching() || GameControl::GAME_STATE == 0) return;
  if (++levelFrames_ < kDailySettleFrames) return;
  levelFrames_ = 0;
  dailyDay_ = daily::text(daily::today());
  if (daily::of(dailyDay_).state != daily::State::None) {
    out_("daily " + dailyDay_ + ": played already on this data folder");
    dailygame::showBoard(dailyDay_);
    dailyStep_ = DailyStep::ShowBoard;
    waitFrames_ = kStepFrames;
    return;
  }
  dailygame::request(*c);
  dailyStep_ = DailyStep::WaitBoard;
}

void Autoplay::playDailyBoard() {
  MainPage* page = page_.get();
  if (!page || page->destroying()) {
    fail("the daily board left before its end");
    dailyStep_ = DailyStep::Done;
    state_ = State::Done;
    return;
  }
  if (++levelFrames_ > options_.maxFramesPerLevel) {
    fail("the daily game stuck after " + std::to_string(levelFrames_) + " frames");
    stuck_ = true;
    dailyStep_ = DailyStep::Done;
    state_ = State::Done;
    return;
  }
  if (sendPending()) return;
  Board& b = page->board;
  if (b.m_level_score < lastScore_) fail("the score went down");
  lastScore_ = b.m_level_score;
  if (b.m_level_finished) {
    finishDaily(b.m_level_score);
    return;
  }
  if (!page->GameField || page->isRunning() || b.m_paused || !b.atRest()) return;
  for (const std::string& line : BoardInvariants::check(*page)) fail(line);
  queueSwap(*page);
}

// The daily game's line, then its upload.
void Autoplay::finishDaily(int score) {
  LevelResult r;
  r.completed = true;
  r.swaps = swaps_;
  r.score = score;
  r.frames = levelFrames_;
  results_.push_back(r);
  char line[160];
  std::snprintf(line, sizeof line, "daily %s: score %d, swaps %d, frames %llu", dailyDay_.c_str(),
                r.score, r.swaps, static_cast<unsigned long long>(r.frames));
  out_(line);
  dailyStep_ = DailyStep::Upload;
  waitFrames_ = kStepFrames;
}

void Autoplay::sampleMemory() {
  sampled_ = results_.size();
  out_(memoryLine());
}

std::string Autoplay::memoryLine() const {
  char line[120];
  std::snprintf(line, sizeof line, "memory: %zu levels, rss %.1f MB, live nodes %zu",
                results_.size(), static_cast<double>(residentBytes()) / (1024.0 * 1024.0),
                scene::World::liveNodes());
  return line;
}

std::string Autoplay::summary(double seconds) const {
  int completed = 0;
  int swaps = 0;
  for (const LevelResult& r : results_) {
    completed += r.completed ? 1 : 0;
    swaps += r.swaps;
  }
  char line[240];
  if (options_.mode) {
    int best = 0;
    for (const LevelResult& r : results_) best = std::max(best, r.score);
    std::snprintf(line, sizeof line,
                  "autoplay: %zu %s games, best score %d, %d swaps, %llu frames, %.2f s, "
                  "%.0f frames/s, %zu broken invariants",
                  results_.size(), std::string(gamemode::name(*options_.mode)).c_str(), best, swaps,
                  static_cast<unsigned long long>(totalFrames_), seconds,
                  seconds > 0 ? static_cast<double>(totalFrames_) / seconds : 0.0, broken_.size());
    return line;
  }
  std::snprintf(line, sizeof line,
                "autoplay: %zu levels, %d completed, %zu failed, %d swaps, %llu frames, %.2f s, "
                "%.0f frames/s, %zu broken invariants",
                results_.size(), completed, results_.size() - static_cast<size_t>(completed), swaps,
                static_cast<unsigned long long>(totalFrames_), seconds,
                seconds > 0 ? static_cast<double>(totalFrames_) / seconds : 0.0, broken_.size());
  std::string out = line;
  if (!unavailable_.empty()) out += ", " + std::to_string(unavailable_.size()) + " not available";
  return out;
}
