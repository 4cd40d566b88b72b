#include "app/InputNavigator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "board/MainPage.h"
#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "editor/EditorPage.h"
#include "levels/LevelConfig.h"
#include "levels/LevelPage.h"
#include "levels/LevelSelectThume.h"
#include "platform/Popup.h"
#include "prefabs/DesktopOverlays.h"
#include "prefabs/KeyCursorPrefabs.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/HelpPage.h"
#include "shell/HighPage.h"
#include "shell/MenuPage.h"
#include "shell/ModesPage.h"
#include "windows/ComlpetedWin.h"
#include "windows/ModeOverWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/ResumeWin.h"
#include "windows/newRecordWin.h"

namespace {

// In front of the game, as the other overlays under the camera.
constexpr float kCursorDepth = 2;

bool isDirection(NavAction a) {
  return a == NavAction::Up || a == NavAction::Down || a == NavAction::Left ||
         a == NavAction::Right;
}

// A unit step on the screen (y up, as the world's).
scene::Vec2 stepOf(NavAction dir) {
  switch (dir) {
    case NavAction::Up:
      return {0, 1};
    case NavAction::Down:
      return {0, -1};
    case NavAction::Left:
      return {-1, 0};
    case NavAction::Right:
      return {1, 0};
    default:
      return {0, 0};
  }
}

scene::Node* nodeOf(const GameButton* b) {
  return b ? &b->node() : nullptr;
}

bool usable(const scene::Node* n) {
  return n && !n->destroying() && n->activeInHierarchy();
}

// The centre of what a press on the node hits: its hit area, else the node itself.
scene::Vec3 pressPoint(const scene::Node& n) {
  if (const scene::HitArea* h = n.hitArea()) return n.transformPoint({h->offset.x, h->offset.y, 0});
  return n.position();
}

// The framed size of a node in world units: its hit area, else its picture.
scene::Vec2 frameSize(const scene::Node& n) {
  const scene::Vec3 s = n.lossyScale();
  scene::Vec2 size{0.5f, 0.5f};
  if (const scene::HitArea* h = n.hitArea())
    size = h->shape == scene::HitArea::Shape::Box ? h->size
                                                  : scene::Vec2{h->radius * 2, h->radius * 2};
  else if (const scene::Drawable* d = n.drawable())
    size = d->size();
  return {std::fabs(size.x * s.x), std::fabs(size.y * s.y)};
}

// The candidate nearest in that direction: ahead of the current one, straight lines first.
scene::Node* nearestToward(const scene::Node& from, const std::vector<scene::Node*>& among,
                           NavAction dir) {
  const scene::Vec2 step = stepOf(dir);
  const scene::Vec3 a = from.position();
  scene::Node* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (scene::Node* n : among) {
    if (n == &from) continue;
    const scene::Vec3 b = n->position();
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float ahead = dx * step.x + dy * step.y;
    if (ahead <= 0.01f) continue;
    const float aside = std::fabs(dx * step.y - dy * step.x);
    const float score = ahead + 2.5f * aside;
    if (score < bestScore) {
      bestScore = score;
      best = n;
    }
  }
  return best;
}

}  // namespace

InputNavigator::InputNavigator(scene::World& world) : world_(world) {}

InputNavigator::~InputNavigator() {
  if (scene::Node* n = cursor_.get()) n->destroy();
}

GameControl* InputNavigator::control() const {
  return GameControl::find(world_);
}

InputNavigator::Context InputNavigator::context() const {
  Context c;
  // A message window lies over everything, the leaderboard included: its OK is the only button.
  if (scene::Node* message = prefabs::overlayParent(world_).find(prefabs::kMessageObject);
      message && !message->destroying()) {
    if (scene::Node* ok = message->findDeep(prefabs::kMessageOk)) {
      c.where = Where::Buttons;
      c.buttons.list = {ok};
      c.buttons.main = c.buttons.back = ok;
      return c;
    }
  }
  GameControl* game = control();
  // Nothing answers during a page slide, as the pages' own buttons are one-shot.
  if (!game || game->PreGameView || !game->CurGameView) return c;
  // The desktop leaderboard lies over everything: any key closes it, as any tap does.
  if (scene::Node* board = prefabs::overlayParent(world_).find(prefabs::kLeaderboardObject);
      board && !board->destroying()) {
    scene::Node* close = board->findDeep(prefabs::kLeaderboardClose);
    c.where = Where::Buttons;
    c.buttons.list = {close};
    c.buttons.main = c.buttons.back = close;
    return c;
  }
  scene::Node* cur = game->CurGameView.get();
  PageInterface* page = cur->getComponent<PageInterface>();
  if (!page || !page->init) return c;

  if (scene::Node* popNode = page->PopupObj.get(); popNode && !popNode->destroying()) {
    const Popup* pop = popNode->getComponent<Popup>();
    if (!pop || pop->leaving()) return c;
    c.where = Where::Buttons;
    for (const scene::Ref<scene::Node>& row : pop->ObjAry) {
      const wincenterbutton* b = row ? row->getComponent<wincenterbutton>() : nullptr;
      scene::Node* face = b ? nodeOf(b->ButtonBG.get()) : nullptr;
      if (!face) continue;
      c.buttons.list.push_back(face);
      // The first middle button is the prompt's answer; the bottom one closes it.
      if (dynamic_cast<const winButtomButton*>(b))
        c.buttons.back = face;
      else if (!c.buttons.main)
        c.buttons.main = face;
    }
    if (!c.buttons.main) c.buttons.main = c.buttons.back;
    return c;
  }

  auto buttons = [&c](std::vector<const GameButton*> list, const GameButton* main,
                      const GameButton* back) {
    c.where = Where::Buttons;
    for (const GameButton* b : list)
      if (scene::Node* n = nodeOf(b)) c.buttons.list.push_back(n);
    c.buttons.main = nodeOf(main);
    c.buttons.back = nodeOf(back);
  };
  auto bar = [](const ShellPage& p) {
    return std::vector<const GameButton*>{p.SoundBtn.get(), p.MusicBtn.get(), p.RankBtn.get(),
                                          p.FaceBookBtn.get()};
  };
  if (auto* board = dynamic_cast<MainPage*>(page)) {
    if (const ComlpetedWin* w = board->ComlpetedWinObj.get()) {
      if (!w->leaving())
        buttons({w->NextLevel.get(), w->Rank.get()}, w->NextLevel.get(), w->NextLevel.get());
    } else if (const OverWin* lost = board->OverWinObj.get()) {
      if (!lost->leaving())
        buttons({lost->PlayAgain.get(), lost->Rank.get()}, lost->PlayAgain.get(),
                lost->PlayAgain.get());
    } else if (const ModeOverWin* ended = board->ModeOverWinObj.get()) {
      if (!ended->leaving())
        buttons({ended->PlayAgain.get(), ended->BackButton.get()}, ended->PlayAgain.get(),
                ended->BackButton.get());
    } else if (const PausedWin* paused = board->PausedWinObj.get()) {
      if (!paused->leaving()) {
        buttons({paused->ResumeButton.get(), paused->MenuButton.get()}, paused->ResumeButton.get(),
                paused->ResumeButton.get());
        c.buttons.pauseResumes = true;
      }
    } else if (!board->newRecordObj) {
      c.where = Where::Board;
      c.board = board;
    }
  } else if (auto* editor = dynamic_cast<EditorPage*>(page)) {
    if (editor->confirming()) {
      buttons({editor->LeaveButton.get(), editor->StayButton.get()}, editor->StayButton.get(),
              editor->StayButton.get());
    } else {
      std::vector<const GameButton*> list{editor->BackButton.get(),    editor->UndoButton.get(),
                                          editor->RedoButton.get(),    editor->SaveButton.get(),
                                          editor->TestButton.get(),    editor->MirrorXButton.get(),
                                          editor->MirrorYButton.get(), editor->CheckButton.get(),
                                          editor->StopButton.get(),    editor->ResultPanel.get()};
      for (const auto& t : editor->ToolButtons) list.push_back(t.get());
      buttons(list, nullptr, editor->BackButton.get());
      // The squares first: Enter with nothing focused paints the middle of the field.
      std::vector<scene::Node*> squares;
      for (const EditorPage::Square& s : editor->Squares)
        if (scene::Node* n = s.node.get()) squares.push_back(n);
      if (squares.size() > 27) c.buttons.main = squares[27];
      c.buttons.list.insert(c.buttons.list.begin(), squares.begin(), squares.end());
      // Over the result panel only the panel is there to press.
      if (editor->ResultPanel && editor->ResultPanel->node().activeSelf())
        c.buttons.main = &editor->ResultPanel->node();
    }
    c.where = Where::Editor;
    c.editor = editor;
  } else if (auto* map = dynamic_cast<LevelPage*>(page)) {
    c.where = Where::Map;
    c.map = map;
  } else if (auto* menu = dynamic_cast<MenuPage*>(page)) {
    // The kept game's offer is answered by one of its two buttons; Escape does not answer it.
    if (const ResumeWin* offer = menu->ResumeWinObj.get()) {
      if (!offer->leaving())
        buttons({offer->ContinueButton.get(), offer->DiscardButton.get()},
                offer->ContinueButton.get(), nullptr);
      std::erase_if(c.buttons.list, [](const scene::Node* n) { return !usable(n); });
      return c;
    }
    std::vector<const GameButton*> list{menu->PlayButton.get(), menu->HelpButton.get(),
                                        menu->HighScoreButton.get(), menu->ModesButton.get()};
    for (const GameButton* b : bar(*menu)) list.push_back(b);
    buttons(list, menu->PlayButton.get(), nullptr);
  } else if (auto* help = dynamic_cast<HelpPage*>(page)) {
    std::vector<const GameButton*> list{help->Back.get()};
    for (const GameButton* b : bar(*help)) list.push_back(b);
    buttons(list, help->Back.get(), help->Back.get());
  } else if (auto* modes = dynamic_cast<ModesPage*>(page)) {
    std::vector<const GameButton*> list;
    for (const ModesPage::Entry& e : modes->Modes) list.push_back(e.Play.get());
    list.push_back(modes->Daily.get());
    list.push_back(modes->Back.get());
    for (const GameButton* b : bar(*modes)) list.push_back(b);
    buttons(list, list.front(), modes->Back.get());
  } else if (auto* high = dynamic_cast<HighPage*>(page)) {
    std::vector<const GameButton*> list{high->StartButtom.get(), high->RankButom.get(),
                                        high->Back.get()};
    for (const GameButton* b : bar(*high)) list.push_back(b);
    buttons(list, high->StartButtom.get(), high->Back.get());
  }
  // Only what can be seen can be focused.
  std::erase_if(c.buttons.list, [](const scene::Node* n) { return !usable(n); });
  if (!usable(c.buttons.main))
    c.buttons.main = c.buttons.list.empty() ? nullptr : c.buttons.list[0];
  if (!usable(c.buttons.back)) c.buttons.back = nullptr;
  return c;
}

void InputNavigator::apply(NavAction a) {
  if (a == NavAction::None || a == NavAction::ToggleFullscreen) return;
  const Context c = context();
  switch (c.where) {
    case Where::Nothing:
      return;
    case Where::Buttons:
      applyButtons(c, a);
      return;
    case Where::Board:
      applyBoard(*c.board, a);
      return;
    case Where::Map:
      applyMap(*c.map, a);
      return;
    case Where::Editor:
      applyEditor(c, a);
      return;
  }
}

void InputNavigator::applyEditor(const Context& c, NavAction a) {
  EditorPage& page = *c.editor;
  auto focusedSquare = [&]() -> int {
    const scene::Node* f = shown_ ? focus_.get() : nullptr;
    for (size_t k = 0; k < page.Squares.size(); ++k)
      if (f && page.Squares[k].node.get() == f) return static_cast<int>(k);
    return -1;
  };
  switch (a) {
    case NavAction::Undo:
    case NavAction::PrevPage:
      page.undo();
      return;
    case NavAction::Redo:
    case NavAction::NextPage:
      page.redo();
      return;
    case NavAction::Clear:
      page.clearSquare(focusedSquare());
      return;
    default:
      applyButtons(c, a);
      return;
  }
}

void InputNavigator::secondaryPress() {
  const Context c = context();
  const scene::Camera* cam = world_.mainCamera();
  if (c.where != Where::Editor || !cam) return;
  c.editor->clearSquare(c.editor->squareAt(cam->screenToWorld(world_.pointerPosition())));
}

void InputNavigator::applyButtons(const Context& c, NavAction a) {
  const Buttons& b = c.buttons;
  scene::Node* focus = focus_.get();
  const bool known = focus && std::find(b.list.begin(), b.list.end(), focus) != b.list.end();
  if (!known) {
    focus_.reset();
    focus = nullptr;
  }
  if (isDirection(a)) {
    moveFocus(b.list, b.main, a);
    return;
  }
  switch (a) {
    case NavAction::Activate:
      tapNode(shown_ && focus ? focus : b.main);
      return;
    case NavAction::Pause:
      tapNode(b.pauseResumes ? b.back : (shown_ && focus ? focus : b.main));
      return;
    case NavAction::Back:
      tapNode(b.back);
      return;
    default:
      return;
  }
}

void InputNavigator::moveFocus(const std::vector<scene::Node*>& among, scene::Node* fallback,
                               NavAction dir) {
  scene::Node* focus = focus_.get();
  if (!shown_ || !focus) {
    // The first key shows where the focus is before it moves it.
    focus_ = fallback;
    shown_ = fallback != nullptr;
    return;
  }
  if (scene::Node* next = nearestToward(*focus, among, dir)) focus_ = next;
}

void InputNavigator::keepOnBoard(const MainPage& page) {
  const MainPage::Board& b = page.board;
  const int rows = b.m_rows_number, cols = b.m_cols_number;
  if (rows <= 0 || cols <= 0) return;
  square_.I = std::clamp(square_.I, 0, rows - 1);
  square_.J = std::clamp(square_.J, 0, cols - 1);
  if (b.backAt(square_)) return;
  // A level's holes may cover where the cursor was (the middle, or the last level's square).
  int best = -1;
  FieldIndex nearest = square_;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const FieldIndex F(r, c);
      const int d = std::abs(r - square_.I) + std::abs(c - square_.J);
      if (b.backAt(F) && (best < 0 || d < best)) {
        best = d;
        nearest = F;
      }
    }
  }
  square_ = nearest;
}

void InputNavigator::applyBoard(MainPage& page, NavAction a) {
  const MainPage::Board& b = page.board;
  const int rows = b.m_rows_number, cols = b.m_cols_number;
  if (rows <= 0 || cols <= 0) return;
  keepOnBoard(page);
  switch (a) {
    case NavAction::Up:
    case NavAction::Down:
    case NavAction::Left:
    case NavAction::Right: {
      focus_.reset();
      if (!shown_) {
        shown_ = true;
        return;
      }
      const int di = a == NavAction::Up ? -1 : a == NavAction::Down ? 1 : 0;
      const int dj = a == NavAction::Left ? -1 : a == NavAction::Right ? 1 : 0;
      // Over the holes of the layout to the next square of the board, if there is one.
      for (FieldIndex F(square_.I + di, square_.J + dj);
           F.I >= 0 && F.I < rows && F.J >= 0 && F.J < cols; F = FieldIndex(F.I + di, F.J + dj)) {
        if (b.backAt(F)) {
          square_ = F;
          break;
        }
      }
      return;
    }
    case NavAction::Activate:
      if (!shown_) {
        shown_ = true;
        return;
      }
      tapWorld(squareWorld(page, square_));
      return;
    case NavAction::Hint:
      tapButton(page.HintButton.get());
      return;
    case NavAction::Back:
    case NavAction::Pause:
      tapButton(page.PausedButton.get());
      return;
    default:
      return;
  }
}

std::vector<scene::Node*> InputNavigator::unlockedLevels(const LevelPage& page) const {
  std::vector<scene::Node*> out;
  for (const scene::Ref<SelectPointBase>& p : page.SelectObj_ary) {
    const auto* thumb = dynamic_cast<const LevelSelectThume*>(p.get());
    if (!thumb || thumb->levelId > LevelConfig::unlock_level) continue;
    if (scene::Node* n = &thumb->node(); usable(n)) out.push_back(n);
  }
  return out;
}

scene::Node* InputNavigator::defaultLevel(const LevelPage& page) const {
  scene::Node* last = nullptr;
  for (const scene::Ref<SelectPointBase>& p : page.SelectObj_ary) {
    const auto* thumb = dynamic_cast<const LevelSelectThume*>(p.get());
    if (!thumb || thumb->levelId > LevelConfig::unlock_level || !usable(&thumb->node())) continue;
    if (thumb->levelId == LevelConfig::current_level) return &thumb->node();
    last = &thumb->node();
  }
  return last;
}

void InputNavigator::applyMap(LevelPage& page, NavAction a) {
  const std::vector<scene::Node*> levels = unlockedLevels(page);
  scene::Node* focus = focus_.get();
  if (focus && std::find(levels.begin(), levels.end(), focus) == levels.end()) {
    focus_.reset();
    focus = nullptr;
  }
  auto flip = [&](bool next) {
    const GameButton* arrow = next ? page.flipNext.get() : page.flipPrev.get();
    if (!arrow || !usable(&arrow->node())) return;
    focus_.reset();
    tapButton(arrow);
  };
  switch (a) {
    case NavAction::Left:
    case NavAction::Right:
    case NavAction::Up:
    case NavAction::Down: {
      if (shown_ && focus) {
        if (scene::Node* next = nearestToward(*focus, levels, a)) {
          focus_ = next;
          return;
        }
      } else if (scene::Node* start = defaultLevel(page)) {
        focus_ = start;
        shown_ = true;
        return;
      }
      // Nothing further that way on this map page: Left and Right turn the page.
      if (a == NavAction::Left || a == NavAction::Right) flip(a == NavAction::Right);
      return;
    }
    case NavAction::PrevPage:
    case NavAction::NextPage:
      flip(a == NavAction::NextPage);
      return;
    case NavAction::Activate:
    case NavAction::Pause:
      tapNode(focus ? focus : defaultLevel(page));
      return;
    case NavAction::Back:
      tapButton(page.MenuButton.get());
      return;
    default:
      return;
  }
}

void InputNavigator::tapButton(const GameButton* b) {
  tapNode(nodeOf(b));
}

void InputNavigator::tapNode(const scene::Node* n) {
  if (!usable(n)) return;
  tapWorld(pressPoint(*n));
}

void InputNavigator::tapWorld(scene::Vec3 world) {
  const scene::Camera* cam = world_.mainCamera();
  if (!cam) return;
  const scene::Vec2 at = cam->worldToScreen(world);
  // Both reach the world's input phase of the next frame, one after the other: a press on
  // whatever is there, then its release.
  world_.pointerDown(at);
  world_.pointerUp(at);
}

scene::Vec3 InputNavigator::squareWorld(const MainPage& page, const FieldIndex& F) const {
  const auto p = page.board.getPointFromIndex(F);
  return {CoordinateSystem::FlashXToWorldX(static_cast<float>(p.x)) / 100,
          CoordinateSystem::FlashYToWorldY(static_cast<float>(p.y)) / 100, 0};
}

void InputNavigator::pointerUsed() {
  shown_ = false;
  focus_.reset();
  hideCursor();
}

void InputNavigator::hideCursor() {
  if (scene::Node* n = cursor_.get(); n && n->activeSelf()) n->setActive(false);
}

void InputNavigator::placeCursor(scene::Vec3 world, float width, float height) {
  scene::Node* cursor = cursor_.get();
  if (!cursor) {
    scene::Node& parent = prefabs::overlayParent(world_);
    cursor = world_.hasTemplate(prefabs::kKeyCursorLink)
                 ? world_.instantiate(prefabs::kKeyCursorLink, &parent)
                 : nullptr;
    if (!cursor) {
      if (!noCursorLogged_) scene::Log::warn("keys: no cursor template; the keys work unseen");
      noCursorLogged_ = true;
      return;
    }
    cursor_ = cursor;
  }
  if (!cursor->activeSelf()) cursor->setActive(true);
  const scene::Node* parent = cursor->parent();
  scene::Vec3 local = parent ? parent->inverseTransformPoint(world) : world;
  local.z = parent ? kCursorDepth : world.z;
  const scene::Vec3 was = cursor->localPosition();
  if (was.x != local.x || was.y != local.y || was.z != local.z) cursor->setLocalPosition(local);
  prefabs::setKeyCursorSize(*cursor, width, height);
}

void InputNavigator::afterFrame() {
  if (!shown_) {
    hideCursor();
    return;
  }
  const Context c = context();
  switch (c.where) {
    case Where::Board: {
      const MainPage& page = *c.board;
      // Not before the field is there (it slides in) or once the level has ended.
      if (!page.GameField || page.board.m_level_finished || page.board.m_cell_size <= 0) break;
      keepOnBoard(page);
      const float side = static_cast<float>(page.board.m_cell_size) / 100;
      placeCursor(squareWorld(page, square_), side, side);
      return;
    }
    case Where::Map:
    case Where::Editor:
    case Where::Buttons: {
      scene::Node* focus = focus_.get();
      const std::vector<scene::Node*> among =
          c.where == Where::Map ? unlockedLevels(*c.map) : c.buttons.list;
      const bool listed = focus && std::find(among.begin(), among.end(), focus) != among.end();
      if (!listed) break;
      const scene::Vec2 size = frameSize(*focus);
      placeCursor(pressPoint(*focus), size.x, size.y);
      return;
    }
    case Where::Nothing:
      break;
  }
  hideCursor();
}
