#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Back.h"
#include "board/BoardModel.h"
#include "board/Cell.h"
#include "board/CellData.h"
#include "board/GameMode.h"
#include "board/KeptGame.h"
#include "board/ModeClock.h"
#include "display/KeyFocus.h"
#include "scene/core/Events.h"
#include "scene/core/Object.h"
#include "scene/core/Random.h"
#include "shell/PageInterface.h"

class ClockBar;
class ComlpetedWin;
class ModeOverWin;
class FieldShaker;
class GameButton;
class GameScoreScript;
class Loading;
class MouseEvent;
class OverWin;
class PausedWin;
class ProgressBar;
class Sprite;
class UHttp;
class newRecordWin;
namespace scene {
class Node;
}

// The board page: one level's field of gems and bricks, its score and progress, and the four
// windows over it. The rules live in the world-free BoardModel; this page makes the gems,
// bricks, effects and windows the rules ask for and answers the gems' and windows' reports.
// Set-up is in MainPageSetup.cpp, the tick and the level end in MainPageCycle.cpp, what the
// timed and endless games add in MainPageModes.cpp.
//
// The page's parameter table: "LevelNum" for a level; "Mode" (a GameMode value) and "Seed" for
// the other games (see GameMode.h). A mode game is an open board (no brick, no hole) that never
// completes: the timed game ends when its clock reaches 0, both end when no swap is left.
class MainPage : public PageInterface, public KeyScope::Grid {
 public:
  using Board = BoardModel<scene::Ref<Cell>, scene::Ref<Back>>;

  Board board;
  // The game this board plays; set by OnInit from the table.
  GameMode mode = GameMode::Level;
  // The timed game's clock; not started in the other games.
  ModeClock clock;
  // The day (YYYY-MM-DD) of a daily game, a timed game on the day's board; else empty.
  std::string dailyDay;

  // Links from the scene.
  std::string emptySprite_link;
  std::string Empty_link;
  std::string Back_link;
  std::string Cell_link;
  std::string Mouse_link;
  std::string Loading_Link;
  std::string PopScore_link;
  std::string Laser_link;
  std::string BombExplosion_Link;
  std::string Shaker_link;
  std::string PausedWin_link;
  std::string ComlpetedWin_link;
  std::string OverWin_link;
  std::string newRecord_link;
  std::string ModeOverWin_link;
  std::string UFont_link;
  scene::Ref<GameScoreScript> LevelNum;
  scene::Ref<GameScoreScript> TotalLevelNum;
  scene::Ref<GameScoreScript> ScoreNum;
  scene::Ref<GameButton> HintButton;
  scene::Ref<GameButton> PausedButton;
  scene::Ref<ProgressBar> m_Progress;
  // The timed game's clock, where the brick progress is; hidden in the other games.
  scene::Ref<ClockBar> m_Clock;
  // The level's number and count, replaced in a mode game by the mode's name on ModeCaption.
  std::vector<scene::Ref<scene::Node>> LevelHeader;
  scene::Ref<scene::Node> ModeCaption;
  // The strip above the field; it follows the field up on a wide screen.
  scene::Ref<scene::Node> TopPanel;

  // What the page made.
  scene::Ref<Sprite> GameField;
  scene::Ref<scene::Node> ShakerParent;
  scene::Ref<MouseEvent> MouseObj;
  scene::Ref<Loading> LoadingObj;
  scene::Ref<UHttp> Http;
  scene::Ref<PausedWin> PausedWinObj;
  scene::Ref<ComlpetedWin> ComlpetedWinObj;
  scene::Ref<OverWin> OverWinObj;
  scene::Ref<newRecordWin> newRecordObj;
  scene::Ref<ModeOverWin> ModeOverWinObj;
  std::vector<scene::Ref<FieldShaker>> m_shakers;

  // --- Set-up ----------------------------------------------------------------------------------
  void start() override;
  void Adaptation() override;
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override;
  void LoadLevel();
  void loadCompletedHandle(const scene::EventArgs& event);
  void loadErrorHandle();
  void initGame(const std::vector<CellData>& levelData);
  void appearance();
  int level() const { return board.m_level_number; }
  void setLevel(int value);
  int levelScore() const { return board.m_level_score; }
  void setLevelScore(int value) { board.setLevelScore(value); }

  // --- Input (from the input object) -----------------------------------------------------------
  void mouseDownHandler();
  void mouseDragHandle();
  void mouseUpHandler();

  // --- Reports from the gems -------------------------------------------------------------------
  void cellMoveHandler() { board.cellMoveHandler(); }
  void cellDetonationHandler() { board.cellDetonationHandler(); }
  void cellFallHandler() { board.cellFallHandler(); }
  void resetHint() { board.resetHint(); }

  // --- Effects ---------------------------------------------------------------------------------
  void FlyScore(int TmpScore, int xx, int yy);
  void addShaker();
  void releaseShaker(FieldShaker* Tmp_FShaker);
  void addBombatPos(float xx, float yy);
  void addParts(float xx, float yy, int Type);

  // --- The cycle, level end and pause ----------------------------------------------------------
  // The board's tick, called by the input object's "EnterFrame"; the engine's own per-frame
  // update() is a different call.
  void Update();
  // When Update next has something to do: now while anything moves or the level's end is to
  // be seen, at the hint's time on a still board, never while paused or with the hint shown.
  double nextBusy() const;
  void updateCells();
  void checkState();
  void onLevelCompleted();
  void CloseCompletedHandle();
  void onLevelFailed();
  void CloseOverWin();
  void handleHint();
  void handlePaused();
  void pause();
  void unpause();
  void HandleResume(const std::string& Type);
  void showNewRecord();
  void closeNewRecord();
  void clear();
  void Dispose() override;

  // The level's file was read (or downloaded whole) but is no level the board can play: no lost
  // connection to blame.
  static constexpr const char* BAD_LEVEL_FILE_TOAST =
      "Load Level Error: this level's file is damaged and cannot be played.";
  // The level could not be read or built: a toast, back to the level map. `badFile`: the file
  // was read but is no level the board can play.
  void LevelLoadFailed(const std::string& why, bool badFile = false);

  // A level played from the editor ("LevelText" in the table: the level file's text, played
  // as level 0): no progress is saved, and every way out leads to "ReturnPage".
  bool testPlay() const { return !testText_.empty(); }

  // --- The game kept at quit (MainPageKeep.cpp) ------------------------------------------------
  // A true "KeptGame" in the page's table opens the kept game of its level instead of a fresh
  // board (when it still fits the level file).
  static constexpr std::string_view kKeptGameKey = "KeptGame";
  // Quitting or losing the focus (the desktop's log-out takes it first) keeps the game.
  void onQuit() override;
  void onFocus(bool focused) override;
  // What would be kept now: the board now when it is at rest, else as it was at its last rest
  // (the moment before the swap under way). Nothing once the level has ended or before the
  // board is built.
  std::optional<KeptGame> gameToKeep() const;
  // This board was opened from a kept game.
  bool resumed() const { return resumed_; }

  // --- Timed and endless games (MainPageModes.cpp) ---------------------------------------------
  bool isModeGame() const { return mode != GameMode::Level; }
  // The high-score mode of this board.
  int modeIndex() const { return gamemode::index(mode); }
  // The clock stands still: paused, or a window over the board.
  bool clockStopped() const;
  // The clock brought to this tick; the timed game's input stops once it is up.
  void tickClock();
  bool timeUp() const { return mode == GameMode::Timed && clock.up(); }
  // At rest: the end of a mode game (time up, or no swap left). The mode's best is kept and the
  // end window opened.
  void checkModeState();
  void onModeGameOver(bool timeUp);
  // The end window's report: "again" → a new board of this mode, anything else → the modes page.
  void CloseModeOverWin(const std::string& Type);

  // --- The keys' cursor square over the field: its squares with a brick under them ------------
  int keyGridRows() const override { return board.m_rows_number; }
  int keyGridCols() const override { return board.m_cols_number; }
  bool keyGridOpen(int row, int col) const override;
  scene::Vec3 keyGridPoint(int row, int col) const override;
  // Once the field is there, until the level ends.
  float keyGridSide() const override;

  const scene::HandlerTable* handlers() const override;

 private:
  void leaveWith(const char* toast);
  void wireBoard();
  void playSound(int id, float wait = 0) const;
  scene::Ref<Cell> makeCell(int type, float x, float y, const std::string& name);
  scene::Ref<Back> makeBack(int dets, float x, float y);
  void showLaser(int type, float x, float y, int squares);
  void disposeSpinner();
  void backToLevels();
  // Where the board's own buttons lead: the level map, or the modes page from a mode game.
  void leaveBoard();
  void initModeGame(const scene::ParamsPtr& table);
  void showModeHeader();
  void gemsRemoved(int gems);
  void CloseModeOverWinHandle(const scene::ParamsPtr& params);
  // Window reports by name.
  void addBombatPosHandle(const scene::ParamsPtr& params);
  void releaseShakerHandle(const scene::ParamsPtr& params);
  void HandleResumeHandle(const scene::ParamsPtr& params);
  template <class W>
  W* openWindow(const std::string& link, const char* what);
  template <class W>
  void openEndWindow(scene::Ref<W>& slot, const std::string& link, int clip, const char* what);
  template <class W>
  void closeEndWindow(scene::Ref<W>& slot);

  // The game kept at quit.
  struct RestState {
    KeptGame game;  // without its random text
    scene::Random random;
  };
  std::optional<RestState> restNow() const;
  void noteRest();
  void keepGame();
  void dropKept(std::string_view why);
  void takeKept(const scene::ParamsPtr& table);
  std::string keptName() const;
  bool restoreKept(const std::vector<CellData>& levelData);
  std::optional<KeptGame> keptToOpen_;
  std::optional<RestState> lastRest_;
  std::string levelDigest_;
  std::string keptText_;   // what this board last wrote
  bool ownsKept_ = false;  // the kept game in the store is this board's
  int keptClockMs_ = -1;   // the timed game's clock as it was kept
  bool resumed_ = false;

  bool levelRequested_ = false;
  std::string testText_;
  int returnPage_ = 2;  // the level map (GameControl::LEVEL_INDEX)
  // The board's own random source when the table gave a seed.
  std::unique_ptr<scene::Random> ownRandom_;
  scene::ListenerToken hintToken_ = 0;
  scene::ListenerToken pausedToken_ = 0;
};
