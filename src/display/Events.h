#pragma once

#include <string>

// Event names and the records that travel with them.
struct UEvent {
  static inline const std::string EVENT_MOUSE_UP = "mouse_up";
};

struct Event {
  static inline const std::string EVENT_MOUSE_UP = "mouse_up";
};

// The pointer's world position while a button is dragged.
struct DEvent {
  static inline const std::string EVENT_MOUSE_DRAG_UP = "mouse_draging";
  float xx = 0;
  float yy = 0;
  DEvent(float x, float y) : xx(x), yy(y) {}
};

struct TxtEvent {
  std::string txt;
  explicit TxtEvent(std::string t) : txt(std::move(t)) {}
};

struct UpdateEvent {
  int type = 0;
  std::string state;
  UpdateEvent(std::string s, int t) : type(t), state(std::move(s)) {}
};
