#pragma once

#include <limits>

#include "scene/core/Handlers.h"
#include "scene/core/Object.h"

namespace scene {

class Node;
class World;

// Behaviour attached to a node. The node owns it; it lives exactly as long as its node.
class Component : public Object {
 public:
  ~Component() override = default;

  Node& node() const { return *node_; }
  World& world() const;
  Node* ownerNode() override { return node_; }
  bool destroying() const final;
  bool started() const { return started_; }

  // Life cycle, called by the world. start() runs in the frame after the component was added,
  // before its first update.
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onPointerDown() {}
  // Every frame while the pointer is held after a press on this node.
  virtual void onPointerDrag() {}
  virtual void onPointerUp() {}
  virtual void onQuit() {}
  virtual void onFocus(bool /*focused*/) {}
  // The node became active in the hierarchy again after having been inactive.
  virtual void onEnable() {}
  virtual void onDisable() {}
  // At the end of the frame in which the node was destroyed, before the memory goes.
  virtual void onDestroy() {}

  // When this component next needs its update or late update to run, in frame-clock seconds;
  // kNever when it waits for nothing (the default), the current time or earlier for the next
  // frame. A component that overrides update or lateUpdate overrides this too: frames in which
  // nothing is due are not run at all on a still screen. The tests hold every component to it
  // (World::checkWakes) and play the game on the desktop's pacing.
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  virtual double nextWake() const { return kNever; }
  // Its update only animates what is drawn: nothing the game decides, plays or sends depends on
  // it. A host that wants to wake less often may run such frames late, back to back before the
  // next drawn one, each still at its own time (World::nextWakes).
  virtual bool animatesOnly() const { return false; }
  // The wake for an interval timed in float seconds from `last`: a little early rather than
  // late, since the float comparison that decides may pass a hair before the exact sum.
  static double floatDue(float last, float interval) {
    const double l = static_cast<double>(last);
    return l + static_cast<double>(interval) - (1e-3 + (l < 0 ? -l : l) * 1e-6);
  }

  // Handlers other objects may call by name; derived classes chain their base's table.
  virtual const HandlerTable* handlers() const { return nullptr; }

  // Calls a named handler on this component's node (all components that offer it).
  bool call(std::string_view handler, const ParamsPtr& params = nullptr);

 protected:
  Component() = default;

 private:
  friend class Node;
  friend class World;
  Node* node_ = nullptr;  // owner; always outlives the component
  bool started_ = false;
};

}  // namespace scene
