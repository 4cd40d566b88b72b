#include "board/Cell.h"

#include "board/GameConfig.h"
#include "board/destrScript.h"
#include "board/digit.h"
#include "board/twirlAnim.h"
#include "display/HandlerNames.h"
#include "effects/BaseBg.h"
#include "scene/core/Node.h"
#include "scene/core/Params.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "sound/SoundManage.h"

namespace {

// Direction codes start at 1, so 0 is free to mean "no direction"; move relies on that to spot a
// bad code.
int opposite(int dir) {
  switch (dir) {
    case GameConfig::LEFT:
      return GameConfig::RIGHT;
    case GameConfig::RIGHT:
      return GameConfig::LEFT;
    case GameConfig::UP:
      return GameConfig::DOWN;
    case GameConfig::DOWN:
      return GameConfig::UP;
    default:
      return 0;
  }
}

}  // namespace

// A colour bomb shares the look of its plain colour: 13 gives 13 - 10 - 1 = 2, the same index as
// type 3. The twirl added in showLookFor tells them apart.
int Cell::viewIndexFor(int type) {
  if (type >= GameConfig::CELL1 && type <= GameConfig::CELL7) return type - 1;
  if (type >= GameConfig::CELL1_BOMB && type <= GameConfig::CELL7_BOMB)
    return type - GameConfig::COLOR_OFFSET - 1;
  if (type == GameConfig::BOMB) return VIEW_BOMB;
  if (type == GameConfig::BOMB_2X) return VIEW_BOMB_2X;
  if (type == GameConfig::BOMB_4X) return VIEW_BOMB_4X;
  return -1;
}

scene::Node* Cell::makeChild(const std::string& link, const char* what) {
  if (destroying()) return nullptr;
  if (link.empty()) {
    scene::Log::warn("Cell===no template for===", what);
    return nullptr;
  }
  scene::Node* n = world().instantiate(link, &node());
  if (n) n->setLocalPosition({0, 0, 0});
  return n;
}

void Cell::init(int Type, float xx, float yy) {
  if (destroying()) return;
  m_cell_size = GameConfig::CELL_SIZE;
  m_move_step = GameConfig::MOVE_STEP;
  m_fall_step = static_cast<float>(GameConfig::FALL_STEP);
  m_start_fall_step = static_cast<float>(GameConfig::FALL_STEP);
  m_fall_accel = GameConfig::FALL_ACCEL;
  // Must follow the step defaults above, which would otherwise overwrite the m_move_step that a
  // BOMB look sets.
  showLookFor(Type);
  // A code without a look is stored all the same, so such a gem has a type but no view.
  m_type = Type;
  SetFlashPostion(xx, yy);
}

// The look, rings and overlay a gem of this type carries.
void Cell::showLookFor(int type) {
  const int index = viewIndexFor(type);
  if (index < 0) {
    scene::Log::warn("Cell===no look for type===", type);
    return;
  }
  SetView(index);
  if (type == GameConfig::BOMB) m_move_step = 9;
  if (type == GameConfig::BOMB_2X || type == GameConfig::BOMB_4X) SetViewAnim(index);
  if (CellRules::isColorBomb(type)) {
    if (twirlAnim* old = m_twirl.get()) old->Dispose();
    m_twirl.reset();
    if (scene::Node* n = makeChild(m_twirl_link, "twirl")) {
      m_twirl = n->getComponent<twirlAnim>();
      if (twirlAnim* t = m_twirl.get())
        t->init();
      else
        scene::Log::warn("Cell===twirl template has no twirlAnim===", m_twirl_link);
    }
  }
  if (type == GameConfig::BOMB) SetSigitAnim();
}

void Cell::SetView(int Index) {
  // Checked before anything is destroyed, so a bad index leaves the current look in place. A
  // template that cannot be made leaves the gem with none.
  if (Index < 0 || Index >= static_cast<int>(Cell_link.size())) {
    scene::Log::warn("Cell===SetView bad index===", Index);
    return;
  }
  if (scene::Node* old = m_view.get()) old->destroy();
  m_view.reset();
  // AnimFront is a part of the old look, so its handle goes too.
  AnimFront.reset();
  scene::Node* n = makeChild(Cell_link[static_cast<size_t>(Index)], "look");
  if (!n) return;
  m_view = n;
  AnimFront = n->find("AnimFront");
}

// Call after SetView, which finds the AnimFront that is removed here.
void Cell::SetViewAnim(int /*Index*/) {
  if (scene::Node* f = AnimFront.get()) f->destroy();
  AnimFront.reset();
}

void Cell::SetSigitAnim() {
  if (digit* old = m_digit.get()) old->Dispose();
  m_digit.reset();
  scene::Node* n = makeChild(digit_link, "bomb overlay");
  if (!n) return;
  m_digit = n->getComponent<digit>();
  if (!m_digit) scene::Log::warn("Cell===overlay template has no digit===", digit_link);
}

// --- Selection and hint ------------------------------------------------------------------------

void Cell::addSelector() {
  scene::Node* n = makeChild(Select_link, "selector");
  if (!n) return;
  BaseBg* bg = n->getComponent<BaseBg>();
  // m_selector is the only handle removeSelector has, so a ring without a BaseBg could not be
  // taken down later.
  if (!bg) {
    scene::Log::warn("Cell===selector template has no BaseBg===", Select_link);
    n->destroy();
    return;
  }
  m_selector = bg;
  bg->runAnim(3);
}

void Cell::removeSelector() {
  if (BaseBg* s = m_selector.get()) {
    s->StopAnim();
    s->Dispose();
  }
  m_selector.reset();
}

void Cell::select() {
  if (m_selected) {
    removeSelector();
    m_selected = false;
    return;
  }
  m_selected = true;
  // A hint may already have put the ring up; it is shared, not doubled.
  if (!m_selector) addSelector();
}

void Cell::deselect() {
  if (!m_selected) return;
  removeSelector();
  m_selected = false;
}

void Cell::pauseSelection() {
  if (BaseBg* s = m_selector.get()) s->StopAnim();
}

void Cell::hint() {
  if (m_hinted) return;
  m_hinted = true;
  if (!m_selector) addSelector();
}

void Cell::dehint() {
  if (!m_hinted) return;
  removeSelector();
  m_hinted = false;
  tellBoard(pagecall::resetHint);
}

// --- Commands ----------------------------------------------------------------------------------

void Cell::detonate(int Dly) {
  // Dly must be at least 1: with 0, enterFrame takes the blast as already playing and goes
  // straight to stepExplosion.
  m_detonated = true;
  m_detonation_delay = Dly;
}

void Cell::fall(float val, int Dy) {
  m_fall_delay = Dy;
  m_falled = true;
  m_fall_val = val;
}

// Read when the countdown runs out, so it must be called before then to affect this blast.
void Cell::survive(int T) {
  m_survive = true;
  m_new_type = T;
}

void Cell::resetSurvive() {
  m_survive = false;
  m_new_type = 0;
}

void Cell::move(int dir, bool B) {
  // A bad direction is logged but not refused: moveBy leaves the gem where it is, while the
  // distance still counts down and the board still gets its call.
  if (opposite(dir) == 0) scene::Log::warn("Cell===move bad direction===", dir);
  m_moved = true;
  m_return_move = B;
  m_move_val = m_cell_size;
  m_move_dir = dir;
  // A swapped bomb loses its glow.
  if (isBomb()) {
    if (digit* d = m_digit.get()) d->Dispose();
    m_digit.reset();
  }
}

// --- The tick ----------------------------------------------------------------------------------

void Cell::enterFrame() {
  if (destroying()) return;
  if (m_detonated) {
    if (m_detonation_delay > 0) {
      m_detonation_delay -= 1;
      // With a delay of 2, the first tick leaves 1 and the second reaches 0 and starts the blast;
      // the sheet is first stepped on the third. Swaps and falls wait during the countdown.
      if (m_detonation_delay > 0) return;
      startExplosion();
      return;
    }
    // Comes before the pause check, so a paused gem still finishes its blast. While the sheet
    // plays, a swap or fall below goes on.
    stepExplosion();
    // The board may have disposed this gem from its handler.
    if (destroying()) return;
  }
  if (m_paused) return;
  if (digit* d = m_digit.get()) d->enterFrame();
  if (m_moved && m_move_val > 0)
    stepMove();
  else if (m_falled)
    stepFall();
}

bool Cell::still() const {
  if (destroying()) return true;
  // Tested before m_paused, as in enterFrame, because a pause does not hold back an explosion.
  if (m_detonated) return false;
  if (m_paused) return true;
  const digit* d = m_digit.get();
  return !(d && !d->destroying()) && !(m_moved && m_move_val > 0) && !m_falled;
}

void Cell::startExplosion() {
  playDestr();
  if (scene::Node* v = m_view.get()) v->destroy();
  m_view.reset();
  AnimFront.reset();
  if (twirlAnim* t = m_twirl.get()) t->Dispose();
  m_twirl.reset();
  if (scene::Node* n = makeChild(destr_link, "explosion")) {
    if (scene::Drawable* d = n->drawable()) d->setSortingLayer("Effect");
    m_destr = n->getComponent<destrScript>();
    if (!m_destr) {
      scene::Log::warn("Cell===explosion template has no destrScript===", destr_link);
      n->destroy();
    }
  }
  if (isBomb() && Game.live())
    Game->call(pagecall::addBombatPos, scene::makeParams({{"pos", node().position()}}));
  if (destroying()) return;  // the board let go of this gem from its handler
  if (m_survive) {
    if (m_new_type == GameConfig::BOMB_4X) {
      SetView(VIEW_BOMB_4X);
      SetViewAnim(VIEW_BOMB_4X);
    } else if (m_new_type == GameConfig::BOMB_2X) {
      SetView(VIEW_BOMB_2X);
      SetViewAnim(VIEW_BOMB_2X);
    } else if (m_new_type == GameConfig::BOMB) {
      SetView(VIEW_BOMB);
      SetSigitAnim();
      m_move_step = 9;
    } else {
      // Lines only ever leave bombs behind; anything else still gets a look of its own.
      showLookFor(m_new_type);
    }
    m_type = m_new_type;
  }
  tellBoard(pagecall::addShaker);
}

void Cell::stepExplosion() {
  destrScript* d = m_destr.get();
  if (d) {
    d->enterFrame();
    if (d->currentFrame < d->totalFrames) return;
    d->Dispose();
  } else {
    scene::Log::warn("Cell===exploding without its sheet; ends now");
  }
  m_destr.reset();
  m_detonated = false;
  m_detonation_delay = 0;
  tellBoard(pagecall::cellDetonationHandler);
}

void Cell::moveBy(int dir, float units) {
  switch (dir) {
    case GameConfig::LEFT:
      setX(x() - units);
      break;
    case GameConfig::RIGHT:
      setX(x() + units);
      break;
    case GameConfig::UP:
      // y grows downwards, so going up subtracts.
      setY(y() - units);
      break;
    case GameConfig::DOWN:
      setY(y() + units);
      break;
    default:
      break;
  }
}

void Cell::stepMove() {
  m_move_val -= m_move_step;
  moveBy(m_move_dir, static_cast<float>(m_move_step));
  if (m_move_val > 0) return;
  // Back by the overshoot: the gem ends exactly one square further.
  moveBy(m_move_dir, static_cast<float>(m_move_val));
  m_move_val = 0;
  if (!m_return_move) {
    m_moved = false;
    m_move_dir = 0;
    tellBoard(pagecall::cellMoveHandler);
  } else {
    move(opposite(m_move_dir), false);
  }
}

void Cell::stepFall() {
  if (m_fall_delay > 0) {
    m_fall_delay -= 1;
    return;
  }
  if (m_fall_val > 0) {
    m_fall_val -= m_fall_step;
    setY(y() + m_fall_step);
    m_fall_step += m_fall_accel;
    if (!m_fall_sounded && m_fall_val <= 10) {
      m_fall_sounded = true;
      if (SoundManage* s = soundPlayer()) s->PlaySound(GameConfig::DropClip, 1, 0.05f);
    }
  }
  if (m_fall_val > 0) return;
  setY(y() + m_fall_val);  // the overshoot: lands exactly
  m_fall_sounded = false;
  m_falled = false;
  m_survive = false;
  m_fall_delay = 0;
  m_fall_val = 0;
  m_fall_step = m_start_fall_step;
  tellBoard(pagecall::cellFallHandler);
}

void Cell::playDestr() {
  int clip = 0;
  if (isBomb()) clip = GameConfig::BombClip;
  if (isBomb2X()) clip = GameConfig::Bomb2XClip;
  if (isBomb4X()) clip = GameConfig::Bomb4XClip;
  // Sound ids start at 1, so 0 means the type has no sound here; plain gems and colour bombs stop
  // at this point.
  if (clip == 0) return;
  if (SoundManage* s = soundPlayer())
    s->PlaySound(clip, 1, 0);
  else
    scene::Log::warn("Cell===no sound player===", clip);
}

void Cell::Dispose() {
  removeSelector();
  // Dropped before the base class disposes, so tellBoard can no longer reach the board from here
  // on.
  Game.reset();
  BaseSprite::Dispose();
}

// --- The board ---------------------------------------------------------------------------------

void Cell::tellBoard(std::string_view handler) const {
  // The handler may dispose of this gem, so callers make this their last act or test destroying()
  // afterwards.
  if (PageInterface* g = Game.get(); g && !g->destroying()) g->call(handler);
}

// Looked up anew on each call and null when any link is absent, so callers must check it.
SoundManage* Cell::soundPlayer() const {
  PageInterface* g = Game.get();
  GameControl* control = g ? g->Control.get() : nullptr;
  return control ? control->Sound.get() : nullptr;
}
