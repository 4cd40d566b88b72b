#include "board/MainPage.h"

#include <cmath>

#include "board/BoardEffects.h"
#include "board/FieldShaker.h"
#include "board/Laser.h"
#include "board/MouseEvent.h"
#include "board/ProgressBar.h"
#include "display/CoordinateSystem.h"
#include "display/HandlerNames.h"
#include "display/Sprite.h"
#include "effects/PopScore_style.h"
#include "scene/core/Camera.h"
#include "scene/core/Handlers.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "sound/MusicManage.h"
#include "sound/SoundManage.h"
#include "text/GameScoreScript.h"
#include "windows/WindowsBase.h"

// --- The board's services ----------------------------------------------------------------------

void MainPage::wireBoard() {
  Board::Services& s = board.services;
  s.frameClock = [this] { return world().time(); };
  s.random = ownRandom_ ? ownRandom_.get() : &world().random();
  s.playSound = [this](int id, float wait) { playSound(id, wait); };
  s.makeCell = [this](int type, float x, float y, const std::string& name) {
    return makeCell(type, x, y, name);
  };
  s.makeBack = [this](int dets, float x, float y) { return makeBack(dets, x, y); };
  s.flyScore = [this](int points, int x, int y) { FlyScore(points, x, y); };
  s.tweenScore = [this](int gained, int addNum) {
    if (GameScoreScript* score = ScoreNum.get())
      score->TweenToNumber(gained, scene::makeParams({{"addNum", addNum}}));
  };
  s.showNewRecord = [this] { showNewRecord(); };
  s.setProgress = [this](float fraction) {
    if (ProgressBar* bar = m_Progress.get()) bar->setProgress(fraction);
  };
  s.showLaser = [this](int type, float x, float y, int squares) { showLaser(type, x, y, squares); };
  s.gemsRemoved = [this](int gems) { gemsRemoved(gems); };
}

void MainPage::playSound(int id, float wait) const {
  // A missing control or sound manager means silence, so the callers need no check of their own.
  GameControl* control = Control.get();
  SoundManage* sound = control ? control->Sound.get() : nullptr;
  if (sound) sound->PlaySound(id, 1, wait);
}

// Gems are made as children of GameField, so the field must exist first. Without a field, a link
// or a Cell component the result is an empty Ref, and the caller has to allow for that.
scene::Ref<Cell> MainPage::makeCell(int type, float x, float y, const std::string& name) {
  Sprite* field = GameField.get();
  scene::Node* n =
      field && !Cell_link.empty() ? world().instantiate(Cell_link, &field->node()) : nullptr;
  Cell* cell = n ? n->getComponent<Cell>() : nullptr;
  if (!cell) {
    scene::Log::error("MainPage===no gem from===", Cell_link);
    // A node without the component would otherwise stay under the field with nothing referring to
    // it.
    if (n) n->destroy();
    return {};
  }
  if (!name.empty()) n->setName(name);
  // The page is set before init, so the gem can already reach it while init runs.
  cell->Game = this;
  cell->init(type, x, y);
  return cell;
}

// Takes the same steps as makeCell and also needs the field, but gives the node no name. An empty
// Ref means that no brick was made.
scene::Ref<Back> MainPage::makeBack(int dets, float x, float y) {
  Sprite* field = GameField.get();
  scene::Node* n =
      field && !Back_link.empty() ? world().instantiate(Back_link, &field->node()) : nullptr;
  Back* back = n ? n->getComponent<Back>() : nullptr;
  if (!back) {
    scene::Log::error("MainPage===no brick from===", Back_link);
    if (n) n->destroy();
    return {};
  }
  back->Game = this;
  back->init(dets, x, y);
  return back;
}

// --- Input ---------------------------------------------------------------------------------------

namespace {

// The pointer on the design screen, or nothing without a camera.
std::optional<scene::Vec3> pointerDesignPoint(const scene::World& world) {
  const scene::Camera* cam = world.mainCamera();
  if (!cam) return std::nullopt;
  // Two conversions: the camera turns the screen position into a world position, and WorldToFlash
  // turns that into the design coordinates the board's handlers take.
  return CoordinateSystem::WorldToFlash(cam->screenToWorld(world.pointerPosition()));
}

}  // namespace

// Once the timed game's clock is up no swap starts; the wave under way plays out.
void MainPage::mouseDownHandler() {
  if (timeUp()) return;
  noteRest();
  if (const auto p = pointerDesignPoint(world()))
    board.mouseDownHandler(static_cast<double>(p->x), static_cast<double>(p->y));
}

void MainPage::mouseDragHandle() {
  if (timeUp()) return;
  noteRest();
  if (const auto p = pointerDesignPoint(world()))
    board.mouseDragHandle(static_cast<double>(p->x), static_cast<double>(p->y));
}

// A release needs no position, so it reaches the board even when the camera is missing and a press
// or drag would be dropped.
void MainPage::mouseUpHandler() {
  board.mouseUpHandler();
}

// --- Effects -------------------------------------------------------------------------------------

void MainPage::FlyScore(int TmpScore, int xx, int yy) {
  // The pop-up hangs from the page node and not from GameField, so it is not a child of the field
  // that clear disposes of.
  scene::Node* n = PopScore_link.empty() ? nullptr : world().instantiate(PopScore_link, &node());
  PopScore_style* pop = n ? n->getComponent<PopScore_style>() : nullptr;
  if (!pop) {
    scene::Log::warn("MainPage===no score pop-up from===", PopScore_link);
    if (n) n->destroy();
    return;
  }
  pop->SetFlashPostion(static_cast<float>(xx), static_cast<float>(yy));
  pop->init(TmpScore);
}

void MainPage::showLaser(int type, float x, float y, int squares) {
  BoardEffects::addLaser(node(), Laser_link, type, x, y, squares);
}

void MainPage::addShaker() {
  BoardEffects::addShaker(*this, Shaker_link, ShakerParent.get(), m_shakers);
}

void MainPage::releaseShaker(FieldShaker* Tmp_FShaker) {
  BoardEffects::releaseShaker(&m_shakers, Tmp_FShaker);
}

void MainPage::releaseShakerHandle(const scene::ParamsPtr& params) {
  const scene::ObjectRef ref =
      params ? params->getRef(FieldShaker::kShakerKey) : scene::ObjectRef();
  // Missing params, an empty reference and an object of another type all become a null pointer
  // here, and releaseShaker passes that null on.
  releaseShaker(dynamic_cast<FieldShaker*>(ref.get()));
}

void MainPage::addBombatPos(float xx, float yy) {
  BoardEffects::addBombatPos(node(), BombExplosion_Link, xx, yy);
}

void MainPage::addBombatPosHandle(const scene::ParamsPtr& params) {
  // The blast needs a Vec3 under "pos"; its z is ignored. With no params or no such entry the call
  // is logged and dropped, since there is no sensible default place.
  const scene::Vec3* at = params ? params->getIf<scene::Vec3>("pos") : nullptr;
  if (!at) {
    scene::Log::warn("MainPage===bomb blast without a position");
    return;
  }
  addBombatPos(at->x, at->y);
}

void MainPage::addParts(float xx, float yy, int Type) {
  BoardEffects::addParts(xx, yy, Type);
}

void MainPage::HandleResumeHandle(const scene::ParamsPtr& params) {
  // Missing params give an empty Type. HandleResume takes anything but "resume" as leaving, so
  // such a report goes back to the level map.
  HandleResume(params ? params->getString("Type", "") : std::string());
}

// --- Leaving -------------------------------------------------------------------------------------

void MainPage::clear() {
  m_shakers.clear();
  board.m_moved_cells.clear();
  board.m_detonated_cells.clear();
  board.m_scored_cells.clear();
  board.m_falled_cells.clear();
  board.m_possible_moves.clear();
  board.m_backs.clear();
  board.m_cells.clear();
  if (Sprite* field = GameField.get()) field->Dispose();
  GameField.reset();
}

void MainPage::Dispose() {
  // Undoes the music pause that OnInit made when the page opened.
  if (GameControl* control = Control.get())
    if (MusicManage* music = control->Music.get()) music->Resume();
  clear();
  PageInterface::Dispose();
  // The node goes last, because the steps before it still work on the page.
  node().destroy();
}

bool MainPage::keyGridOpen(int row, int col) const {
  return !board.isEmptyBack(FieldIndex(row, col));
}

scene::Vec3 MainPage::keyGridPoint(int row, int col) const {
  const auto p = board.getPointFromIndex(FieldIndex(row, col));
  return {CoordinateSystem::FlashXToWorldX(static_cast<float>(p.x)) / 100,
          CoordinateSystem::FlashYToWorldY(static_cast<float>(p.y)) / 100, 0};
}

float MainPage::keyGridSide() const {
  if (!GameField || board.m_level_finished || board.m_cell_size <= 0) return 0;
  return static_cast<float>(board.m_cell_size) / 100;
}

const scene::HandlerTable* MainPage::handlers() const {
  static const scene::HandlerTable table(
      PageInterface::handlers(),
      {scene::handler<&MainPage::cellMoveHandler>(pagecall::cellMoveHandler),
       scene::handler<&MainPage::cellDetonationHandler>(pagecall::cellDetonationHandler),
       scene::handler<&MainPage::cellFallHandler>(pagecall::cellFallHandler),
       scene::handler<&MainPage::resetHint>(pagecall::resetHint),
       scene::handler<&MainPage::addShaker>(pagecall::addShaker),
       scene::handler<&MainPage::addBombatPosHandle>(pagecall::addBombatPos),
       scene::handler<&MainPage::releaseShakerHandle>(pagecall::releaseShaker),
       scene::handler<&MainPage::HandleResumeHandle>(pagecall::HandleResume),
       scene::handler<&MainPage::CloseOverWin>(pagecall::CloseOverWin),
       scene::handler<&MainPage::CloseCompletedHandle>(pagecall::CloseCompletedHandle),
       scene::handler<&MainPage::closeNewRecord>(pagecall::closeNewRecord),
       scene::handler<&MainPage::CloseModeOverWinHandle>(pagecall::CloseModeOverWin),
       scene::handler<&MainPage::appearance>(pagecall::appearance)});
  return &table;
}
