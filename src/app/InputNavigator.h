#pragma once

#include <vector>

#include "app/NavAction.h"
#include "board/FieldIndex.h"
#include "display/KeyFocus.h"
#include "scene/core/Math.h"
#include "scene/core/Object.h"

namespace scene {
class Node;
class World;
}  // namespace scene

// Plays the game from the keyboard or a controller without a rule of its own: every action
// becomes a pointer press and release at the design point of a square, a level or a button, so
// it reaches exactly the handler a tap there would. What it reaches is what the templates
// marked (KeyScope, KeyFocus): in the scope on top, a cursor square moves over a page's grid (the
// board), or a focus moves between the focusable nodes (buttons, open levels, squares). The
// cursor shows only once a key moved or acted, and hides again when the mouse is used.
class InputNavigator {
 public:
  explicit InputNavigator(scene::World& world);
  ~InputNavigator();
  InputNavigator(const InputNavigator&) = delete;
  InputNavigator& operator=(const InputNavigator&) = delete;

  // Acts on what is shown now. Fullscreen is the window's and is ignored here.
  void apply(NavAction action);
  // The mouse or a finger was used: the cursor goes.
  void pointerUsed();
  // The right mouse button went down: a secondary press on what lies under the pointer (in the
  // editor, the square there is cleared).
  void secondaryPress();
  // After each frame: puts the cursor on its target, or hides it.
  void afterFrame();

  bool cursorShown() const { return shown_; }
  // The grid square the cursor is on (also while hidden).
  FieldIndex boardCursor() const { return square_; }
  // The node the focus is on outside a grid; null when none.
  scene::Node* focused() const { return focus_.get(); }
  // The cursor's own node once it was made.
  scene::Node* cursorNode() const { return cursor_.get(); }

 private:
  // What the keys act on now: the scope on top and the KeyFocus nodes under it.
  struct Keys {
    const KeyScope* scope = nullptr;  // null: nothing answers
    const KeyScope::Grid* grid = nullptr;
    std::vector<const KeyFocus*> all;  // in focus order
    std::vector<scene::Node*> list;    // the focusable ones, in focus order
    scene::Node* main = nullptr;
    // The first node the keys of `r` press; null when none.
    scene::Node* role(KeyRole r) const;
  };

  Keys keys() const;
  void applyFocus(const Keys& k, NavAction a);
  void applyGrid(const Keys& k, NavAction a);
  // The node an action other than a move or Enter presses, when one of its keys is set.
  void pressRole(const Keys& k, NavAction a);
  void turnPage(const Keys& k, bool next);
  // Puts the cursor on the grid and off its closed squares: the nearest open one.
  void keepOnGrid(const KeyScope::Grid& g);
  void tapNode(const scene::Node* n);
  void tapWorld(scene::Vec3 world);
  void placeCursor(scene::Vec3 world, float width, float height);
  void hideCursor();

  scene::World& world_;
  bool shown_ = false;
  FieldIndex square_{3, 3};
  scene::Ref<scene::Node> focus_;
  scene::Ref<scene::Node> cursor_;
  bool noCursorLogged_ = false;
};
