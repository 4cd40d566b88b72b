#pragma once

#include "scene/core/Component.h"
#include "scene/core/Math.h"

namespace scene {
class Node;
}

// How the keyboard and a controller reach the game, said where each page and window is built:
// a KeyScope on the root of a page, a window or an overlay groups what the keys act on
// together, and a KeyFocus on a pressable node under it makes that node reachable. The host
// walks the live tree for them; it knows no page or window of its own.

// The keys that press a node whether or not it has the focus.
enum KeyRole : unsigned {
  kKeyMain = 1u << 0,   // Enter / A with nothing focused; the first arrow shows the focus here
  kKeyBack = 1u << 1,   // Escape / B
  kKeyPause = 1u << 2,  // Start; without one, Start is Enter
  kKeyHint = 1u << 3,
  kKeyPrevPage = 1u << 4,  // Page Up / LB
  kKeyNextPage = 1u << 5,  // Page Down / RB
  kKeyUndo = 1u << 6,
  kKeyRedo = 1u << 7,
};

// On a pressable node (a button, a level's thumbnail, a square): the arrows may move the focus
// onto it when it is focusable, and the keys of its roles press it. Only nodes active in the
// tree count.
class KeyFocus : public scene::Component {
 public:
  bool focusable = true;
  // Among the focusable nodes of a scope, the lower first, then in tree order: the order
  // decides between two equally near ones, and which one a role falls to.
  int order = 0;
  unsigned roles = 0;

  bool has(KeyRole r) const { return (roles & r) != 0; }
  // Neither focusable nor pressed by any key any more (a locked level, a map page going out).
  void withdraw() {
    focusable = false;
    roles = 0;
  }

  // Adds a KeyFocus to n: focusable, with these roles and order.
  static KeyFocus& focusOn(scene::Node& n, unsigned roles = 0, int order = 0);
  // Adds a KeyFocus to n that only the keys of `roles` press; the arrows never stop on it.
  static KeyFocus& keysOn(scene::Node& n, unsigned roles);
};

// On the root of a page, a window or an overlay: the keys act on the KeyFocus nodes under it,
// except those under another scope inside it. The scope on top takes every key: the highest
// layer, and of equal layers the last in tree order (the one opened last).
class KeyScope : public scene::Component {
 public:
  static constexpr int kPage = 0;
  // A note over a page that takes no press but holds the keys while it shows.
  static constexpr int kNote = 1;
  static constexpr int kWindow = 2;
  static constexpr int kPrompt = 3;
  static constexpr int kOverlay = 4;
  static constexpr int kMessage = 5;

  int layer = kPage;
  // A paged scope (the level map): Left and Right with nothing further that way press its
  // kKeyPrevPage / kKeyNextPage node, turning a page drops the focus, and with nothing to focus
  // on this page the cursor stays as it was.
  bool paged = false;
  // With no kKeyMain node there, the last focusable node is the main one (else the first).
  bool lastIsMain = false;

  static KeyScope& on(scene::Node& n, int layer);

  // Implemented by the page's or window's own component on the scope's node: while it waits
  // (a window on its way out, a page not set up yet or sliding), neither its scope nor any scope
  // inside it answers a key.
  class Waits {
   public:
    virtual bool keysWait() const = 0;

   protected:
    ~Waits() = default;
  };

  // Implemented by the component of a page whose arrows move a cursor square over a grid
  // instead of the focus between buttons (the board): Enter taps the square's centre.
  class Grid {
   public:
    virtual int keyGridRows() const = 0;
    virtual int keyGridCols() const = 0;
    // A square the cursor may rest on (not a hole of the board).
    virtual bool keyGridOpen(int row, int col) const = 0;
    virtual scene::Vec3 keyGridPoint(int row, int col) const = 0;
    // A square's side in world units while the cursor may show; 0 while it may not.
    virtual float keyGridSide() const = 0;

   protected:
    ~Grid() = default;
  };
};

// A component that answers a secondary press on its node: a right-click on it, or the clear
// key while the focus is on it.
class SecondaryPress {
 public:
  virtual void onSecondaryPress() = 0;

 protected:
  ~SecondaryPress() = default;
};
