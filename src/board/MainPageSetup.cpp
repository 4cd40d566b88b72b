// The board page's entry: the adapted field position, the level file through the loader, the
// bricks and the initial fill, and the field's slide-in.
#include <algorithm>
#include <cmath>

#include "board/GameConfig.h"
#include "board/MainPage.h"
#include "board/MouseEvent.h"
#include "board/ProgressBar.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "display/HandlerNames.h"
#include "display/ScreenAdaptation.h"
#include "display/Sprite.h"
#include "levels/LevelConfig.h"
#include "platform/UHttp.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/Loading.h"
#include "sound/MusicManage.h"
#include "text/GameScoreScript.h"

namespace {

constexpr const char* kLoadError = "Load Level Error,Please Open Netweb to Update...";

// The field starts this far above its place and comes down this much per call.
constexpr float kSlideFrom = 600;
constexpr float kSlideStep = 40;
// With its place at y = 0 the field starts at -600. The 14th call brings it to -40, which is not
// past -30, and the 15th lands on 0 and stops. The limit must lie within the last step, from -40
// to just below 0: at -50 the field would stop short at -40, and at 0 it would run on to 40.
constexpr float kSlideEnd = -30;

}  // namespace

void MainPage::start() {
  Adaptation();
}

void MainPage::Adaptation() {
  PageInterface::Adaptation();
  // A clip_height of 1.5 gives 140 - 75 = 65, and a clip_height of 0 leaves 140. The offset is
  // shared through GameConfig, so it is worked out afresh and not added to its old value.
  GameConfig::FIELD_OFFSET_Y =
      140 - static_cast<int>(std::floor(ScreenAdaptation::clip_height * 100 * 0.5f));
  if (ProgressBar* bar = m_Progress.get()) MoveLocalBy(bar->node(), ScreenAdaptation::clip_height);
  // As far as the field went up.
  if (scene::Node* panel = TopPanel.get())
    MoveLocalBy(*panel, ScreenAdaptation::clip_height * 0.5f);
}

void MainPage::setLevel(int value) {
  board.m_level_number = value;
  if (GameScoreScript* num = LevelNum.get()) num->setNumber(value);
}

void MainPage::OnInit(GameControl& game, int index, const scene::ParamsPtr& table) {
  if (init) return;
  init = true;
  PageInterface::OnInit(game, index);
  PageName = "MainPage";
  if (MusicManage* music = game.Music.get()) music->Pause();
  if (ScreenAdaptation* camera = game.CameraObject.get()) camera->ReSetPostion();

  for (GameScoreScript* num : {LevelNum.get(), TotalLevelNum.get(), ScoreNum.get()})
    if (num) num->init();
  const int askedMode = table ? table->getInt(gamemode::kModeKey, 0) : 0;
  if (const std::optional<GameMode> m = gamemode::fromIndex(askedMode)) {
    mode = *m;
  } else {
    scene::Log::warn("MainPage===no game mode ", askedMode, ", playing the level");
    mode = GameMode::Level;
  }
  if (isModeGame()) {
    initModeGame(table);
    return;
  }
  const int asked = table ? table->getInt("LevelNum", 0) : 0;
  returnPage_ =
      table ? table->getInt("ReturnPage", GameControl::LEVEL_INDEX) : GameControl::LEVEL_INDEX;
  if (table) testText_ = table->getString("LevelText");
  setLevel(std::clamp(asked, 0, static_cast<int>(GameConfig::LEVELS_NUMBER)));
  if (GameScoreScript* total = TotalLevelNum.get()) total->setNumber(LevelConfig::total_level);
  board.levelHigh = GameData::getScoreOflevel(board.m_level_number);
  // A tried level has no record to beat.
  if (testPlay()) board.newRecord = true;
  takeKept(table);
  LoadLevel();
}

void MainPage::LoadLevel() {
  if (levelRequested_) return;
  levelRequested_ = true;
  if (testPlay()) {
    std::string why;
    const std::optional<std::vector<CellData>> data = GameConfig::getLevelData(testText_, &why);
    if (data)
      initGame(*data);
    else
      LevelLoadFailed(why);
    return;
  }
  const int entry = board.m_level_number - 1;
  if (entry < 0 || entry >= static_cast<int>(GameConfig::levelList.size())) {
    LevelLoadFailed("no catalogue entry for level " + std::to_string(board.m_level_number) +
                    " of " + std::to_string(GameConfig::levelList.size()));
    return;
  }
  const LevelUO level = GameConfig::levelList[static_cast<size_t>(entry)];

  scene::Node* spinner =
      Loading_Link.empty() ? nullptr : world().instantiate(Loading_Link, &node());
  if (Loading* l = spinner ? spinner->getComponent<Loading>() : nullptr) {
    LoadingObj = l;
    l->init(0, ScreenAdaptation::clip_height);
  } else {
    scene::Log::warn("MainPage===no spinner from===", Loading_Link);
    if (spinner) spinner->destroy();
  }

  UHttp* http = UHttp::FromTemplate(world(), UHttp_link, node(), "MainPage");
  if (!http) {
    LevelLoadFailed("no loader");
    return;
  }
  Http = http;
  http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, this,
                         [this](const scene::EventArgs& e) { loadCompletedHandle(e); });
  http->addEventListener(UHttp::EVENT_HTTP_ERROR, this, [this] { loadErrorHandle(); });
  // A downloaded file that is no level stays out of the cache, where it would be read again at
  // every later try.
  http->AcceptsText = [](std::string_view text) {
    return GameConfig::getLevelData(text).has_value();
  };
  // A built-in file arrives inside this call.
  http->Read(level.levelFile + ".txt", UHttp::json, level.Check, level.isResources);
}

void MainPage::loadCompletedHandle(const scene::EventArgs& event) {
  const TxtEvent* t = event.get<TxtEvent>();
  if (!t) {
    LevelLoadFailed("level read without text");
    return;
  }
  std::string why;
  const std::optional<std::vector<CellData>> data = GameConfig::getLevelData(t->txt, &why);
  if (!data) {
    LevelLoadFailed(why, true);
    return;
  }
  levelDigest_ = KeptGame::digestOf(t->txt);
  initGame(*data);
  disposeSpinner();
}

void MainPage::loadErrorHandle() {
  const UHttp* http = Http.get();
  leaveWith(http && http->failure == UHttp::Failure::BadReply ? BAD_LEVEL_FILE_TOAST : kLoadError);
}

void MainPage::leaveWith(const char* toast) {
  if (keptToOpen_) {
    KeptGame::remove("level " + std::to_string(keptToOpen_->level) + " cannot be loaded");
    keptToOpen_.reset();
  }
  GameData::TostMessage(toast);
  leaveBoard();
  disposeSpinner();
}

void MainPage::LevelLoadFailed(const std::string& why, bool badFile) {
  scene::Log::error("MainPage===level ", board.m_level_number, " cannot be played: ", why);
  // A file that was read but is no level (or no fill) says so; one that could not be had
  // keeps the network's message.
  leaveWith(badFile ? BAD_LEVEL_FILE_TOAST : kLoadError);
}

void MainPage::leaveBoard() {
  if (!isModeGame()) {
    backToLevels();
    return;
  }
  if (GameControl* control = Control.get()) control->BackToPage(GameControl::MODES_INDEX, nullptr);
}

void MainPage::backToLevels() {
  if (GameControl* control = Control.get()) control->BackToPage(returnPage_, nullptr);
}

void MainPage::disposeSpinner() {
  if (Loading* l = LoadingObj.get()) l->Dispose();
  LoadingObj.reset();
}

void MainPage::initGame(const std::vector<CellData>& levelData) {
  if (GameField) {
    scene::Log::warn("MainPage===initGame twice");
    return;
  }
  scene::Node* fieldNode =
      emptySprite_link.empty() ? nullptr : world().instantiate(emptySprite_link, &node());
  Sprite* field = fieldNode ? fieldNode->getComponent<Sprite>() : nullptr;
  if (!field) {
    if (fieldNode) fieldNode->destroy();
    LevelLoadFailed("no field from " + emptySprite_link);
    return;
  }
  fieldNode->setName("GameField");
  field->SetFlashPostion(0, 0);
  GameField = field;
  scene::Node* shakers = Empty_link.empty() ? nullptr : world().instantiate(Empty_link, &node());
  if (!shakers) shakers = world().createNode("ShakerParent", &node());
  ShakerParent = shakers;

  board.m_paused = false;
  board.m_level_score = 0;
  board.copyConfig();
  board.m_start_drag_x = board.m_start_drag_y = -1;
  board.m_moved_cells = {};
  board.m_detonated_cells = {};
  board.m_scored_cells = {};
  board.m_falled_cells = {};
  board.m_possible_moves = {};
  m_shakers = {};
  wireBoard();
  board.m_last_time = board.m_last_move_time = board.nowMs();
  board.m_drag_enabled = false;
  board.initFieldParameters();

  const bool built = keptToOpen_ ? restoreKept(levelData) : board.initField(levelData);
  if (!built) {
    LevelLoadFailed("the board cannot be filled", true);
    return;
  }
  field->setY(field->y() - kSlideFrom);
  onEnterFrame(std::string(pagecall::appearance));

  if (ProgressBar* bar = m_Progress.get()) {
    bar->init();
    if (resumed_ && board.m_backs_detonations_num > 0)
      bar->setProgress(static_cast<float>(board.m_curr_backs_detonations) /
                       static_cast<float>(board.m_backs_detonations_num));
  }

  scene::Node* mouse = Mouse_link.empty() ? nullptr : world().instantiate(Mouse_link, &node());
  if (MouseEvent* m = mouse ? mouse->getComponent<MouseEvent>() : nullptr) {
    MouseObj = m;
    m->Init(this);
  } else {
    scene::Log::error("MainPage===no input object from===", Mouse_link);
    if (mouse) mouse->destroy();
  }

  if (GameButton* b = HintButton.get())
    hintToken_ = b->addEventListener(UEvent::EVENT_MOUSE_UP, this, [this] { handleHint(); });
  if (GameButton* b = PausedButton.get())
    pausedToken_ = b->addEventListener(UEvent::EVENT_MOUSE_UP, this, [this] { handlePaused(); });
}

void MainPage::appearance() {
  Sprite* field = GameField.get();
  if (!field) {
    // Without a field there is nothing to slide, so the per-frame call ends itself.
    RemoveEnterFrame();
    return;
  }
  field->setY(field->y() + kSlideStep);
  if (field->y() > kSlideEnd) RemoveEnterFrame();
}
