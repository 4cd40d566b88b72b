#include "app/InputNavigator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "prefabs/DesktopOverlays.h"
#include "prefabs/KeyCursorPrefabs.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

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

// The centre of what a press on the node hits: its hit area, else the node itself.
scene::Vec3 pressPoint(const scene::Node& n) {
  // The offset is in the node's own space, so it goes through the node's transform and follows its
  // scale and position.
  if (const scene::HitArea* h = n.hitArea()) return n.transformPoint({h->offset.x, h->offset.y, 0});
  return n.position();
}

// The framed size of a node in world units: its hit area, else its picture.
scene::Vec2 frameSize(const scene::Node& n) {
  const scene::Vec3 s = n.lossyScale();
  // Stays in use when the node has neither a hit area nor a drawable.
  scene::Vec2 size{0.5f, 0.5f};
  if (const scene::HitArea* h = n.hitArea())
    size = h->shape == scene::HitArea::Shape::Box ? h->size
                                                  : scene::Vec2{h->radius * 2, h->radius * 2};
  else if (const scene::Drawable* d = n.drawable())
    size = d->size();
  // A mirrored node has a negative scale, but the frame still needs a positive size.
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
    // Nodes behind the current one or level with it are out, so Up does not jump along a row; the
    // margin lets tiny position differences count as level.
    if (ahead <= 0.01f) continue;
    const float aside = std::fabs(dx * step.y - dy * step.x);
    // With Right pressed, a node 2 ahead in line scores 2, while one 1 ahead and 1 aside scores 1
    // + 2.5 = 3.5, so the farther but straight one wins.
    const float score = ahead + 2.5f * aside;
    if (score < bestScore) {
      bestScore = score;
      best = n;
    }
  }
  return best;
}

bool live(const scene::Node& n) {
  return !n.destroying() && n.activeInHierarchy();
}

struct Top {
  const KeyScope* scope = nullptr;
  bool waits = false;  // it, or a scope it lies in, holds the keys
};

// The scope on top in the subtree of n: the highest layer, the last of equal ones in tree order.
void findTop(const scene::Node& n, bool waits, Top& top) {
  if (!live(n)) return;
  if (const KeyScope* s = n.getComponent<KeyScope>()) {
    const KeyScope::Waits* w = n.getComponent<KeyScope::Waits>();
    waits = waits || (w && w->keysWait());
    if (!top.scope || s->layer >= top.scope->layer) top = {s, waits};
  }
  for (size_t i = 0; i < n.childCount(); ++i)
    if (const scene::Node* c = n.child(i)) findTop(*c, waits, top);
}

// The KeyFocus nodes under a scope's root, in tree order, leaving out other scopes inside it.
void collect(const scene::Node& n, bool root, std::vector<const KeyFocus*>& out) {
  if (!live(n) || (!root && n.getComponent<KeyScope>())) return;
  if (const KeyFocus* f = n.getComponent<KeyFocus>()) out.push_back(f);
  for (size_t i = 0; i < n.childCount(); ++i)
    if (const scene::Node* c = n.child(i)) collect(*c, false, out);
}

bool listed(const std::vector<scene::Node*>& list, const scene::Node* n) {
  return n && std::find(list.begin(), list.end(), n) != list.end();
}

void pressSecondary(const scene::Node& n) {
  if (SecondaryPress* s = n.getComponent<SecondaryPress>()) s->onSecondaryPress();
}

// The role whose node an action presses; 0 for the moves, Enter and the editor's clear.
unsigned roleOf(NavAction a) {
  switch (a) {
    case NavAction::Back:
      return kKeyBack;
    case NavAction::Pause:
      return kKeyPause;
    case NavAction::Hint:
      return kKeyHint;
    case NavAction::PrevPage:
      return kKeyPrevPage;
    case NavAction::NextPage:
      return kKeyNextPage;
    case NavAction::Undo:
      return kKeyUndo;
    case NavAction::Redo:
      return kKeyRedo;
    default:
      return 0;
  }
}

}  // namespace

InputNavigator::InputNavigator(scene::World& world) : world_(world) {}

InputNavigator::~InputNavigator() {
  // The cursor hangs in the world's overlay, so it would outlast the navigator if it were not
  // destroyed here.
  if (scene::Node* n = cursor_.get()) n->destroy();
}

scene::Node* InputNavigator::Keys::role(KeyRole r) const {
  for (const KeyFocus* f : all)
    if (f->has(r)) return &f->node();
  return nullptr;
}

InputNavigator::Keys InputNavigator::keys() const {
  Keys k;
  Top top;
  findTop(world_.root(), false, top);
  if (!top.scope || top.waits) return k;
  const scene::Node& root = top.scope->node();
  collect(root, true, k.all);
  std::stable_sort(k.all.begin(), k.all.end(),
                   [](const KeyFocus* a, const KeyFocus* b) { return a->order < b->order; });
  for (const KeyFocus* f : k.all)
    if (f->focusable) k.list.push_back(&f->node());
  k.grid = root.getComponent<KeyScope::Grid>();
  // A scope with nothing to reach (a note over the board) holds the keys and does nothing.
  if (!k.grid && k.all.empty()) return k;
  k.scope = top.scope;
  k.main = k.role(kKeyMain);
  if (!k.main && !k.list.empty()) k.main = top.scope->lastIsMain ? k.list.back() : k.list.front();
  return k;
}

void InputNavigator::apply(NavAction a) {
  if (a == NavAction::None || a == NavAction::ToggleFullscreen) return;
  const Keys k = keys();
  if (!k.scope) return;
  if (k.grid)
    applyGrid(k, a);
  else
    applyFocus(k, a);
}

void InputNavigator::secondaryPress() {
  const Keys k = keys();
  if (!k.scope) return;
  const scene::Node* hit = world_.pick(world_.pointerPosition());
  const scene::Node& root = k.scope->node();
  if (hit && (hit == &root || hit->isDescendantOf(root))) pressSecondary(*hit);
}

void InputNavigator::pressRole(const Keys& k, NavAction a) {
  if (const unsigned r = roleOf(a)) tapNode(k.role(static_cast<KeyRole>(r)));
}

void InputNavigator::turnPage(const Keys& k, bool next) {
  const scene::Node* arrow = k.role(next ? kKeyNextPage : kKeyPrevPage);
  if (!arrow) return;
  focus_.reset();
  tapNode(arrow);
}

void InputNavigator::applyFocus(const Keys& k, NavAction a) {
  scene::Node* focus = focus_.get();
  if (!listed(k.list, focus)) {
    focus_.reset();
    focus = nullptr;
  }
  const bool paged = k.scope->paged;
  if (isDirection(a)) {
    if (!shown_ || !focus) {
      // The first key shows where the focus is before it moves it.
      if (k.main) {
        focus_ = k.main;
        shown_ = true;
        return;
      }
      if (!paged) {
        shown_ = false;
        return;
      }
    } else if (scene::Node* next = nearestToward(*focus, k.list, a)) {
      focus_ = next;
      return;
    }
    // Nothing further that way on this page: Left and Right turn the page.
    if (paged && (a == NavAction::Left || a == NavAction::Right))
      turnPage(k, a == NavAction::Right);
    return;
  }
  scene::Node* target = shown_ && focus ? focus : k.main;
  switch (a) {
    case NavAction::Activate:
      tapNode(target);
      return;
    case NavAction::Pause:
      // Start is Enter where nothing has its key (on the pause window it resumes).
      tapNode(k.role(kKeyPause) ? k.role(kKeyPause) : target);
      return;
    case NavAction::PrevPage:
    case NavAction::NextPage:
      if (paged)
        turnPage(k, a == NavAction::NextPage);
      else
        pressRole(k, a);
      return;
    case NavAction::Clear:
      if (shown_ && focus) pressSecondary(*focus);
      return;
    default:
      pressRole(k, a);
      return;
  }
}

void InputNavigator::keepOnGrid(const KeyScope::Grid& g) {
  const int rows = g.keyGridRows(), cols = g.keyGridCols();
  if (rows <= 0 || cols <= 0) return;
  square_.I = std::clamp(square_.I, 0, rows - 1);
  square_.J = std::clamp(square_.J, 0, cols - 1);
  if (g.keyGridOpen(square_.I, square_.J)) return;
  // A level's holes may cover where the cursor was (the middle, or the last level's square).
  int best = -1;
  FieldIndex nearest = square_;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int d = std::abs(r - square_.I) + std::abs(c - square_.J);
      if (g.keyGridOpen(r, c) && (best < 0 || d < best)) {
        best = d;
        nearest = FieldIndex(r, c);
      }
    }
  }
  square_ = nearest;
}

void InputNavigator::applyGrid(const Keys& k, NavAction a) {
  const KeyScope::Grid& g = *k.grid;
  const int rows = g.keyGridRows(), cols = g.keyGridCols();
  if (rows <= 0 || cols <= 0) return;
  keepOnGrid(g);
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
      // Over the closed squares (the board's holes) to the next open one, if there is one.
      for (FieldIndex F(square_.I + di, square_.J + dj);
           F.I >= 0 && F.I < rows && F.J >= 0 && F.J < cols; F = FieldIndex(F.I + di, F.J + dj)) {
        if (g.keyGridOpen(F.I, F.J)) {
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
      tapWorld(g.keyGridPoint(square_.I, square_.J));
      return;
    default:
      pressRole(k, a);
      return;
  }
}

void InputNavigator::tapNode(const scene::Node* n) {
  if (!n || !live(*n)) return;
  tapWorld(pressPoint(*n));
}

void InputNavigator::tapWorld(scene::Vec3 world) {
  const scene::Camera* cam = world_.mainCamera();
  // Without a camera there is no screen point to aim at, so the action is dropped.
  if (!cam) return;
  const scene::Vec2 at = cam->worldToScreen(world);
  // Both reach the world's input phase of the next frame, one after the other: a press on
  // whatever is there, then its release.
  world_.pointerDown(at);
  world_.pointerUp(at);
}

void InputNavigator::pointerUsed() {
  // square_ is kept, so the next key on the board brings the cursor back where it was.
  shown_ = false;
  focus_.reset();
  hideCursor();
}

void InputNavigator::hideCursor() {
  // Switched off rather than destroyed, so that placeCursor() can reuse it.
  if (scene::Node* n = cursor_.get(); n && n->activeSelf()) n->setActive(false);
}

void InputNavigator::placeCursor(scene::Vec3 world, float width, float height) {
  scene::Node* cursor = cursor_.get();
  // Made on first use. A failed attempt is repeated on the next call, hence the flag that keeps
  // the warning to one.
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
  // Depth is set after the conversion, so under a parent the cursor keeps its layer whatever the
  // target's z.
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
  const Keys k = keys();
  if (k.scope && k.grid) {
    // Not before the grid is there (the board's field slides in) or once it is done with.
    if (const float side = k.grid->keyGridSide(); side > 0) {
      keepOnGrid(*k.grid);
      placeCursor(k.grid->keyGridPoint(square_.I, square_.J), side, side);
      return;
    }
  } else if (k.scope) {
    if (const scene::Node* focus = focus_.get(); listed(k.list, focus)) {
      const scene::Vec2 size = frameSize(*focus);
      placeCursor(pressPoint(*focus), size.x, size.y);
      return;
    }
  }
  hideCursor();
}
