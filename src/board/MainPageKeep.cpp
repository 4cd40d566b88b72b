// The game kept when the application quits, and the board opened from it at a later start.
//
// A game is kept as it was at a rest: the board now when nothing moves, else as it was at its
// last rest, the moment before the swap under way (a wave's outcome is not known before it
// has played out, so the swap that started it is simply not kept). The random source goes with
// it, past the draws the score pop-ups of that moment were still to make, so that the same
// swaps from the kept board bring the same new gems as they would have in the game that was
// left.
#include <algorithm>
#include <vector>

#include "board/MainPage.h"
#include "board/ProgressBar.h"
#include "effects/PopScore_style.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "text/GameScoreScript.h"

std::optional<MainPage::RestState> MainPage::restNow() const {
  // A level tried from the editor is not a game of the player's progress, and a board of its own
  // seeded source (the day's board) is played whole from its start.
  if (!GameField || testPlay() || ownRandom_ || levelDigest_.empty() || board.m_level_finished ||
      !board.atRest())
    return std::nullopt;
  const scene::Random* source = board.services.random;
  if (!source) return std::nullopt;
  RestState s{KeptGame{}, *source};
  KeptGame& g = s.game;
  g.mode = modeIndex();
  g.level = isModeGame() ? 0 : board.m_level_number;
  if (mode == GameMode::Timed) {
    if (!clock.started() || clock.up()) return std::nullopt;
    g.timeLeftMs = clock.leftMs();
  }
  g.levelDigest = levelDigest_;
  g.score = board.m_level_score;
  g.hits = board.m_curr_backs_detonations;
  g.record = board.newRecord;
  for (int r = 0; r < board.m_rows_number; ++r) {
    for (int c = 0; c < board.m_cols_number; ++c) {
      const size_t k = static_cast<size_t>(r * board.m_cols_number + c);
      if (k >= KeptGame::kSquares) return std::nullopt;
      const Back* back = Board::Get2AryBack(board.m_backs, r, c).get();
      const Cell* gem = Board::Get2AryCell(board.m_cells, r, c).get();
      g.bricks[k] = back ? std::max(back->m_dets_number(), 0) : -1;
      g.gems[k] = gem && back ? gem->getType() : GameConfig::EMPTY;
    }
  }
  // The pop-ups of the last wave flicker by the world's random source a few frames more.
  if (source != &world().random()) return s;
  uint64_t pending = 0;
  for (size_t i = 0; i < node().childCount(); ++i)
    if (const scene::Node* child = node().child(i))
      if (const PopScore_style* pop = child->getComponent<PopScore_style>())
        pending += static_cast<uint64_t>(pop->drawsLeft());
  s.random.discard(pending);
  return s;
}

std::optional<KeptGame> MainPage::gameToKeep() const {
  std::optional<RestState> s = restNow();
  if (!s && !board.m_level_finished) s = lastRest_;
  if (!s) return std::nullopt;
  KeptGame g = s->game;
  g.random = s->random.state();
  return g;
}

void MainPage::noteRest() {
  // Presses are the only way out of a rest; the state just before one is the last rest.
  if (std::optional<RestState> s = restNow(); s && !board.m_paused) lastRest_ = std::move(s);
}

void MainPage::keepGame() {
  const std::optional<KeptGame> g = gameToKeep();
  if (!g) return;
  std::string text = g->text();
  if (text == keptText_) return;
  KeptGame::save(*g);
  keptText_ = std::move(text);
  ownsKept_ = true;
}

void MainPage::dropKept(std::string_view why) {
  lastRest_.reset();
  if (!ownsKept_) return;
  KeptGame::remove(why);
  ownsKept_ = false;
  keptText_.clear();
}

void MainPage::onQuit() {
  keepGame();
}

void MainPage::onFocus(bool focused) {
  if (!focused) keepGame();
}

std::string MainPage::keptName() const {
  if (isModeGame()) return std::string(gamemode::name(mode)) + " game";
  return "level " + std::to_string(board.m_level_number);
}

void MainPage::takeKept(const scene::ParamsPtr& table) {
  if (!table || !table->getBool(kKeptGameKey, false)) return;
  keptToOpen_ = KeptGame::load();
  if (keptToOpen_ && (keptToOpen_->mode != modeIndex() ||
                      keptToOpen_->level != (isModeGame() ? 0 : board.m_level_number))) {
    scene::Log::warn("MainPage===the kept game is not this board's: ", keptToOpen_->question());
    keptToOpen_.reset();
  }
}

bool MainPage::restoreKept(const std::vector<CellData>& levelData) {
  const KeptGame g = *keptToOpen_;
  keptToOpen_.reset();
  std::string why;
  scene::Random random;
  if (!g.fits(levelData, levelDigest_, &why) || !random.setState(g.random)) {
    if (why.empty()) why = "its random state cannot be taken";
    KeptGame::remove(keptName() + " starts afresh, " + why);
    ownsKept_ = false;
    return board.initField(levelData);
  }
  const std::vector<int> bricks(g.bricks.begin(), g.bricks.end());
  const std::vector<int> gems(g.gems.begin(), g.gems.end());
  if (!board.restoreField(levelData, bricks, gems)) return false;
  board.m_curr_backs_detonations = g.hits;
  board.m_level_score = board.BeforeScore = g.score;
  board.newRecord = g.record;
  keptClockMs_ = g.timeLeftMs;
  if (GameScoreScript* score = ScoreNum.get()) score->setNumber(g.score);
  // The gems are made; from here on the draws are those the game that was left would make.
  if (scene::Random* source = board.services.random) *source = random;
  resumed_ = true;
  ownsKept_ = true;
  keptText_ = g.text();
  scene::Log::info("kept game: ", g.question(), " continues, score ", g.score);
  return true;
}
