#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/core/Easing.h"
#include "scene/core/Math.h"
#include "scene/core/Node.h"
#include "scene/core/Random.h"
#include "scene/core/Routine.h"
#include "scene/core/Tween.h"

namespace scene {

class Camera;

struct ScreenSize {
  int width = 480;
  int height = 800;
};

// Owns the scene and runs frames. One frame, in this order: clock → posted host messages and
// frame hooks (finished web requests) → pointer input → start of components added since the
// last frame → update (depth-first, child order) → tweens → routines → late update → destruction
// of everything destroyed during the frame. Drawing is the caller's, after runFrame.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The hidden root; the scene's roots are its children.
  Node& root() { return *root_; }
  Node* createNode(std::string name, Node* parent = nullptr);
  // Path from a root, names separated by '/'.
  Node* find(std::string_view path) const;
  Node* findDeep(std::string_view name) const;

  // Templates: named builders that create a subtree under a parent and return its root.
  using Builder = std::function<Node*(World&, Node& parent)>;
  void registerTemplate(std::string name, Builder builder);
  bool hasTemplate(std::string_view name) const;
  // The builder registered under a name, to extend it with one of one's own; empty when none.
  Builder templateBuilder(std::string_view name) const;
  // Null (and a log line) for an unknown name.
  Node* instantiate(std::string_view name, Node* parent = nullptr);

  void runFrame(double now);
  double time() const { return now_; }
  uint64_t frameCount() const { return frames_; }

  Random& random() { return random_; }
  Tweens& tweens() { return tweens_; }
  Routines& routines() { return routines_; }
  void setEaseCatalog(const EaseCatalog* catalog) { ease_ = catalog; }
  // easeOutExpo when the name is empty; null for an unknown name.
  EaseFn ease(std::string_view name) const;

  // Screen and camera.
  void setScreenSize(ScreenSize s);
  ScreenSize screenSize() const { return screen_; }
  void setMainCamera(Camera* camera);
  Camera* mainCamera() const;

  // Pointer, in screen pixels; queued and handled in the frame's input phase.
  void pointerDown(Vec2 screen);
  void pointerMove(Vec2 screen);
  void pointerUp(Vec2 screen);
  Vec2 pointerPosition() const { return pointer_; }
  // While on, frames leave the queued pointer events queued (a press held still drags): a host
  // running frames late whose time came before the input arrived hands it to the frame after.
  void holdPointerQueue(bool on) { holdQueue_ = on; }
  // The enabled hit area under a screen point nearest the camera; the last drawn among equals.
  Node* pick(Vec2 screen) const;

  // What reaches the world from outside, as it arrives: pointer events as they are queued and
  // focus changes as they are told. For a recorder; one listener, none by default.
  enum class Input { Down, Move, Up, FocusGained, FocusLost };
  void setInputListener(std::function<void(Input, Vec2)> listener);

  // Drawing order: sorting layer, order in layer, depth (far first), tree order.
  void setSortingLayers(std::vector<std::string> names);
  int sortingLayerIndex(std::string_view name) const;
  void collectDrawList(std::vector<Node*>& out) const;
  // Something that decides the drawing order changed: nodes, activation, a drawable's layer,
  // order or enabling, a depth. The order is worked out again only after this.
  void drawOrderChanged() { ++drawOrder_; }

  // Visible-change counter: a renderer skips frames in which it did not move.
  uint64_t revision() const { return revision_; }
  void touch() { ++revision_; }

  // Work from outside the frame (host messages) runs at the start of the next frame.
  void post(std::function<void()> fn);
  // Called every frame in the host phase (web polling). `busy` tells whether the hook has work
  // waiting (a request in flight); without it the hook counts as busy in every frame.
  int addFrameHook(std::function<void()> fn, std::function<bool()> busy = nullptr);
  void removeFrameHook(int id);

  // The frame-clock time of the next frame that has anything to do: input, posted work, busy
  // hooks, components to start, tweens, routines, named handlers and timers coming due. time()
  // or earlier means the very next frame; Component::kNever when nothing waits. A host may skip
  // the frames before it: they would change nothing. Components are asked as the last frame
  // left them: what the host changes between frames is followed by a frame anyway.
  double nextWake() const { return nextWakes().any; }
  struct Wakes {
    double any = Component::kNever;
    // The same leaving out components that only animate what is drawn (animatesOnly): the
    // frame a host must not run late.
    double firm = Component::kNever;
  };
  Wakes nextWakes() const;
  // Components added in the last frame that start in the next one (a page just built, its
  // captions not yet set): a host may run that frame before drawing.
  bool hasUnstarted() const;
  // Wakes a host waiting for nextWake from any thread (work arrived from another thread). The
  // host sets the waker before other threads start; none by default.
  void setWaker(std::function<void()> waker) { waker_ = std::move(waker); }
  void wakeFromAnyThread() const {
    if (waker_) waker_();
  }

  // The wake contract, checked as frames run: a component whose update or late update changes
  // the scene (anything drawn, nodes or components, a tween or routine started or ended, a draw
  // of the random source, work posted) while its nextWake says it waits for nothing is
  // reported with the phase, "update" or "late update": a still window would never run it.
  // Off by default, since it asks every component its wake every frame; null turns it off.
  using WakeFault = std::function<void(const Component&, std::string_view phase)>;
  void checkWakes(WakeFault report) { wakeFault_ = std::move(report); }

  // Broadcast to every component.
  void quit();
  void focus(bool focused);

  static size_t liveNodes();

 private:
  friend class Node;
  // Takes c's wake into w; true once something that cannot wait is due in the next frame.
  bool noteWake(const Component& c, Wakes& w) const;
  void queueStart(Component& c);
  void queueDestroy(Node& n);
  void flushDestroyed();
  void collectComponents(Node& n, std::vector<Component*>& out) const;
  // The started components of active nodes in tree order, kept while the scene's structure
  // (nodes, components, activation, starts) stays as it was.
  const std::vector<Component*>& liveComponents();
  // Whether a component of the last liveComponents() list may still be called. Every change
  // that could end that (destruction, activation, a new parent) changes the structure, so
  // until it does the whole list is.
  bool stillLive(const Component& c) const {
    return structure_ == liveStructure_ || (!c.node_->destroying_ && c.node_->activeInHierarchy_);
  }
  void structureChanged() {
    ++structure_;
    ++drawOrder_;
  }
  void broadcast(const std::function<void(Component&)>& fn);
  void handlePointer();
  // The update or late update phase over scratch_, checking the wake contract when asked.
  void runPhase(void (Component::*phase)(), std::string_view name);
  // What a component's call may change; equal before and after: it changed nothing.
  struct ChangeStamp {
    uint64_t revision, structure, draws;
    size_t destroys, posts, tweens, routines;
    bool operator==(const ChangeStamp&) const = default;
  };
  ChangeStamp changeStamp() const;

  std::unique_ptr<Node> root_;
  std::map<std::string, Builder, std::less<>> templates_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Node>> pendingDestroy_;
  std::vector<Component*> scratch_;
  std::vector<Component*> live_;
  uint64_t structure_ = 1;
  uint64_t liveStructure_ = 0;
  Random random_;
  Tweens tweens_;
  Routines routines_;
  const EaseCatalog* ease_ = nullptr;
  ScreenSize screen_;
  Ref<Camera> camera_;
  std::vector<std::string> layers_{"Default"};

  struct PointerEvent {
    enum class Type { Down, Move, Up } type;
    Vec2 pos;
  };
  std::vector<PointerEvent> pointerQueue_;
  std::function<void(Input, Vec2)> inputListener_;
  Vec2 pointer_{};
  bool held_ = false;
  bool holdQueue_ = false;
  Ref<Node> pressed_;

  std::vector<std::function<void()>> posted_;
  struct Hook {
    int id;
    // Shared, so a frame holds it through its call (the hook may remove itself) without
    // copying what it captured.
    std::shared_ptr<const std::function<void()>> fn;
    std::function<bool()> busy;
  };
  std::vector<Hook> hooks_;
  std::function<void()> waker_;
  int nextHook_ = 1;
  WakeFault wakeFault_;

  // The components' earliest wake as the last frame left them, valid while the scene did not
  // change after it was taken (nothing activated or added since).
  Wakes wakeCache_;
  uint64_t wakeRevision_ = 0;  // 0: not taken (revisions start at 1)
  mutable bool wakeAsked_ = false;

  double now_ = 0;
  uint64_t frames_ = 0;
  uint64_t revision_ = 1;
  uint64_t drawOrder_ = 1;
  // The last drawing order and the drawOrder_ it was worked out at (0: never).
  mutable std::vector<Node*> drawList_;
  mutable uint64_t drawListAt_ = 0;
};

}  // namespace scene
