#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene/core/Component.h"
#include "scene/core/Node.h"

// A component that records what reached it, with two named handlers.
class Probe : public scene::Component {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string tag = "probe";
  std::function<void()> onUpdate;
  std::function<void(const scene::ParamsPtr&)> onPing;
  int pings = 0;
  int pokes = 0;
  scene::ParamsPtr lastParams;

  void note(const std::string& what) {
    if (journal) journal->push_back(tag + ":" + what);
  }
  void start() override { note("start"); }
  void update() override {
    note("update");
    if (onUpdate) onUpdate();
  }
  void lateUpdate() override { note("late"); }
  // A hook in its update may do anything, any frame: it asks for every one.
  double nextWake() const override { return onUpdate ? 0 : kNever; }
  void onPointerDown() override { note("down"); }
  void onPointerDrag() override { note("drag"); }
  void onPointerUp() override { note("up"); }
  void onQuit() override { note("quit"); }
  void onFocus(bool f) override { note(f ? "focus" : "blur"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

  void ping(const scene::ParamsPtr& p) {
    ++pings;
    lastParams = p;
    note("ping");
    if (onPing) onPing(p);
  }
  void poke() {
    ++pokes;
    note("poke");
  }
  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable table(
        nullptr, {scene::handler<&Probe::ping>("ping"), scene::handler<&Probe::poke>("poke")});
    return &table;
  }
};
