#pragma once

#include <optional>
#include <vector>

#include "app/NavAction.h"
#include "board/FieldIndex.h"
#include "scene/core/Math.h"
#include "scene/core/Object.h"

class GameButton;
class GameControl;
class MainPage;
class LevelPage;
class EditorPage;
namespace scene {
class Node;
class World;
}  // namespace scene

// Plays the game from the keyboard or a controller without a rule of its own: every action
// becomes a pointer press and release at the design point of a square, a level or a button, so
// it reaches exactly the handler a tap there would. On the board a cursor square moves over the
// field; elsewhere a focus moves between the buttons (and the unlocked levels of the map). The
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
  // The right mouse button went down: in the editor, the square under the pointer is cleared.
  void secondaryPress();
  // After each frame: puts the cursor on its target, or hides it.
  void afterFrame();

  bool cursorShown() const { return shown_; }
  // The board square the cursor is on (also while hidden).
  FieldIndex boardCursor() const { return square_; }
  // The node the focus is on outside the board; null when none.
  scene::Node* focused() const { return focus_.get(); }
  // The cursor's own node once it was made.
  scene::Node* cursorNode() const { return cursor_.get(); }

 private:
  // What the keys act on besides the board and the map: the focusable buttons, the one Enter
  // presses when nothing is focused, and the one Escape presses.
  struct Buttons {
    std::vector<scene::Node*> list;
    scene::Node* main = nullptr;
    scene::Node* back = nullptr;
    bool pauseResumes = false;  // Start on the pause window resumes, as on the board it pauses
  };
  enum class Where { Nothing, Buttons, Board, Map, Editor };
  struct Context {
    Where where = Where::Nothing;
    Buttons buttons;
    MainPage* board = nullptr;
    LevelPage* map = nullptr;
    EditorPage* editor = nullptr;
  };

  GameControl* control() const;
  Context context() const;
  void applyButtons(const Context& c, NavAction a);
  void applyBoard(MainPage& page, NavAction a);
  // Puts the board cursor on the board and off its holes: the nearest square with a brick.
  void keepOnBoard(const MainPage& page);
  void applyMap(LevelPage& page, NavAction a);
  void applyEditor(const Context& c, NavAction a);
  void moveFocus(const std::vector<scene::Node*>& among, scene::Node* fallback, NavAction dir);
  void tapNode(const scene::Node* n);
  void tapWorld(scene::Vec3 world);
  void tapButton(const GameButton* b);
  std::vector<scene::Node*> unlockedLevels(const LevelPage& page) const;
  scene::Node* defaultLevel(const LevelPage& page) const;
  scene::Vec3 squareWorld(const MainPage& page, const FieldIndex& F) const;
  void placeCursor(scene::Vec3 world, float width, float height);
  void hideCursor();

  scene::World& world_;
  bool shown_ = false;
  FieldIndex square_{3, 3};
  scene::Ref<scene::Node> focus_;
  scene::Ref<scene::Node> cursor_;
  bool noCursorLogged_ = false;
};
