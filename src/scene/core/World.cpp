#include "scene/core/World.h"

#include <algorithm>
#include <cmath>

#include "scene/core/Camera.h"
#include "scene/system/Log.h"

namespace scene {

World::World() : root_(std::make_unique<Node>(*this, "")), tweens_(*this), routines_(*this) {}

World::~World() {
  // Routines go first: their frames may hold handles into the scene.
  routines_.purgeDead();
}

Node* World::createNode(std::string name, Node* parent) {
  return (parent ? parent : root_.get())->createChild(std::move(name));
}

Node* World::find(std::string_view path) const {
  return root_->find(path);
}
Node* World::findDeep(std::string_view name) const {
  return root_->findDeep(name);
}

void World::registerTemplate(std::string name, Builder builder) {
  templates_[std::move(name)] = std::move(builder);
}

bool World::hasTemplate(std::string_view name) const {
  return templates_.find(name) != templates_.end();
}

World::Builder World::templateBuilder(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? Builder() : it->second;
}

Node* World::instantiate(std::string_view name, Node* parent) {
  auto it = templates_.find(name);
  if (it == templates_.end()) {
    Log::error("no template '", name, "'");
    return nullptr;
  }
  Node& p = parent ? *parent : *root_;
  if (p.destroying()) {
    Log::warn("template '", name, "' not made under '", p.name(), "', which is being destroyed");
    return nullptr;
  }
  Node* n = it->second(*this, p);
  if (!n) Log::error("template '", name, "' built nothing");
  return n;
}

EaseFn World::ease(std::string_view name) const {
  if (!ease_) return nullptr;
  return ease_->find(name.empty() ? std::string_view("easeOutExpo") : name);
}

void World::setScreenSize(ScreenSize s) {
  if (s.width <= 0 || s.height <= 0) {
    Log::error("screen size ", s.width, "x", s.height, " ignored");
    return;
  }
  screen_ = s;
  touch();
}

void World::setMainCamera(Camera* camera) {
  camera_ = camera;
  touch();
}

Camera* World::mainCamera() const {
  return camera_.get();
}

void World::pointerDown(Vec2 p) {
  if (inputListener_) inputListener_(Input::Down, p);
  pointerQueue_.push_back({PointerEvent::Type::Down, p});
}
void World::pointerMove(Vec2 p) {
  if (inputListener_) inputListener_(Input::Move, p);
  pointerQueue_.push_back({PointerEvent::Type::Move, p});
}
void World::pointerUp(Vec2 p) {
  if (inputListener_) inputListener_(Input::Up, p);
  pointerQueue_.push_back({PointerEvent::Type::Up, p});
}

void World::setInputListener(std::function<void(Input, Vec2)> listener) {
  inputListener_ = std::move(listener);
}

void World::setSortingLayers(std::vector<std::string> names) {
  layers_ = std::move(names);
  if (std::find(layers_.begin(), layers_.end(), "Default") == layers_.end())
    layers_.insert(layers_.begin(), "Default");
  drawOrderChanged();
  touch();
}

int World::sortingLayerIndex(std::string_view name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == name) return static_cast<int>(i);
  return 0;
}

namespace {
struct DrawKey {
  int layer;
  int order;
  float z;
  size_t tree;
  // Drawn later means "on top".
  bool before(const DrawKey& o) const {
    if (layer != o.layer) return layer < o.layer;
    if (order != o.order) return order < o.order;
    if (z != o.z) return z > o.z;
    return tree < o.tree;
  }
};

void visitActive(Node& n, const std::function<void(Node&)>& fn) {
  for (size_t i = 0; i < n.childCount(); ++i) {
    Node* c = n.child(i);
    if (!c->activeSelf() || c->destroying()) continue;
    fn(*c);
    visitActive(*c, fn);
  }
}
}  // namespace

void World::collectDrawList(std::vector<Node*>& out) const {
  // Most frames move things without changing what is drawn in which order.
  if (drawListAt_ == drawOrder_) {
    out.assign(drawList_.begin(), drawList_.end());
    return;
  }
  out.clear();
  thread_local std::vector<std::pair<DrawKey, Node*>> items;
  thread_local std::vector<Node*> stack;
  items.clear();
  stack.assign(1, root_.get());
  size_t tree = 0;
  // Neighbours mostly share a layer: one name comparison instead of a search of the list.
  const std::string* lastLayer = nullptr;
  int lastIndex = 0;
  // Depth-first in child order, as visitActive goes.
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n != root_.get()) {
      ++tree;
      if (const Drawable* d = n->drawable(); d && d->enabled()) {
        const std::string& layer = d->sortingLayer();
        if (!lastLayer || layer != *lastLayer) {
          lastIndex = sortingLayerIndex(layer);
          lastLayer = &layer;
        }
        items.push_back({{lastIndex, d->orderInLayer(), n->position().z, tree}, n});
      }
    }
    for (size_t i = n->children_.size(); i-- > 0;) {
      Node* c = n->children_[i].get();
      if (c->activeSelf_ && !c->destroying_) stack.push_back(c);
    }
  }
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a.first.before(b.first); });
  out.reserve(items.size());
  for (auto& i : items) out.push_back(i.second);
  drawList_.assign(out.begin(), out.end());
  drawListAt_ = drawOrder_;
}

Node* World::pick(Vec2 screen) const {
  Vec3 w;
  if (const Camera* cam = mainCamera()) {
    w = cam->screenToWorld(screen);
  } else {
    // No camera: the default view of 8 units high centred on the origin.
    const float aspect = static_cast<float>(screen_.width) / static_cast<float>(screen_.height);
    w = {(screen.x / static_cast<float>(screen_.width) * 2 - 1) * 4 * aspect,
         (1 - screen.y / static_cast<float>(screen_.height) * 2) * 4, 0};
  }
  Node* best = nullptr;
  DrawKey bestKey{};
  size_t tree = 0;
  visitActive(*root_, [&](Node& n) {
    ++tree;
    const HitArea* h = n.hitArea();
    if (!h || !h->enabled) return;
    const Vec3 local = n.inverseTransformPoint(w);
    const float dx = local.x - h->offset.x, dy = local.y - h->offset.y;
    const bool inside = h->shape == HitArea::Shape::Box
                            ? std::fabs(dx) <= h->size.x * 0.5f && std::fabs(dy) <= h->size.y * 0.5f
                            : dx * dx + dy * dy <= h->radius * h->radius;
    if (!inside) return;
    const Drawable* d = n.drawable();
    DrawKey key{d ? sortingLayerIndex(d->sortingLayer()) : 0, d ? d->orderInLayer() : 0,
                n.position().z, tree};
    // Nearest to the camera first (smaller z), then the one drawn last.
    if (!best || key.z < bestKey.z || (key.z == bestKey.z && bestKey.before(key))) {
      best = &n;
      bestKey = key;
    }
  });
  return best;
}

void World::post(std::function<void()> fn) {
  posted_.push_back(std::move(fn));
}

int World::addFrameHook(std::function<void()> fn, std::function<bool()> busy) {
  auto shared = fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
  hooks_.push_back({nextHook_, std::move(shared), std::move(busy)});
  return nextHook_++;
}

void World::removeFrameHook(int id) {
  for (auto& h : hooks_)
    if (h.id == id) {
      h.fn = nullptr;
      h.busy = nullptr;
    }
}

bool World::hasUnstarted() const {
  for (const Ref<Component>& ref : pendingStart_) {
    const Component* c = ref.get();
    if (c && !c->destroying() && !c->started_ && c->node().activeInHierarchy()) return true;
  }
  return false;
}

World::Wakes World::nextWakes() const {
  wakeAsked_ = true;
  const Wakes due{now_, now_};
  if (!posted_.empty() || !pointerQueue_.empty() || held_ || !pendingDestroy_.empty()) return due;
  for (const Hook& h : hooks_)
    if (h.fn && (!h.busy || h.busy())) return due;
  for (const Ref<Component>& ref : pendingStart_) {
    const Component* c = ref.get();
    if (c && !c->destroying() && !c->started_ && c->node().activeInHierarchy()) return due;
  }
  if (tweens_.count() > 0) return due;
  const double routine = routines_.nextWake();
  if (routine <= now_) return due;
  Wakes w;
  if (wakeRevision_ == revision_) {
    w = wakeCache_;
  } else {
    std::vector<const Node*> stack{root_.get()};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      for (size_t i = 0; i < n->childCount(); ++i) {
        const Node* c = n->children_[i].get();
        if (!c->activeSelf() || c->destroying()) continue;
        for (const auto& comp : c->components())
          if (comp->started_ && !comp->destroying() && noteWake(*comp, w)) return due;
        stack.push_back(c);
      }
    }
  }
  w.firm = std::max(now_, std::min(w.firm, routine));
  w.any = std::max(now_, std::min(w.any, w.firm));
  return w;
}

bool World::noteWake(const Component& c, Wakes& w) const {
  const double at = c.nextWake();
  if (c.animatesOnly()) {
    w.any = std::min(w.any, at);
    return false;
  }
  w.firm = std::min(w.firm, at);
  return w.firm <= now_;
}

void World::queueStart(Component& c) {
  pendingStart_.emplace_back(&c);
}

void World::queueDestroy(Node& n) {
  pendingDestroy_.emplace_back(&n);
}

void World::collectComponents(Node& n, std::vector<Component*>& out) const {
  for (const std::unique_ptr<Node>& child : n.children_) {
    Node* c = child.get();
    if (!c->activeSelf_ || c->destroying_) continue;
    for (const auto& comp : c->components_)
      if (comp->started_) out.push_back(comp.get());
    collectComponents(*c, out);
  }
}

const std::vector<Component*>& World::liveComponents() {
  if (liveStructure_ != structure_) {
    live_.clear();
    collectComponents(*root_, live_);
    liveStructure_ = structure_;
  }
  return live_;
}

void World::broadcast(const std::function<void(Component&)>& fn) {
  std::vector<Component*> all;
  std::function<void(Node&)> walk = [&](Node& n) {
    for (size_t i = 0; i < n.childCount(); ++i) {
      Node* c = n.child(i);
      if (c->destroying()) continue;
      for (const auto& comp : c->components()) all.push_back(comp.get());
      walk(*c);
    }
  };
  walk(*root_);
  for (Component* c : all)
    if (!c->destroying()) fn(*c);
}

void World::quit() {
  broadcast([](Component& c) { c.onQuit(); });
}

void World::focus(bool focused) {
  if (inputListener_) inputListener_(focused ? Input::FocusGained : Input::FocusLost, {});
  broadcast([focused](Component& c) { c.onFocus(focused); });
}

void World::handlePointer() {
  std::vector<PointerEvent> events;
  if (!holdQueue_) events.swap(pointerQueue_);
  auto each = [](Node* n, void (Component::*fn)()) {
    if (!n || n->destroying()) return;
    for (size_t i = 0; i < n->components().size(); ++i) {
      Component* c = n->components()[i].get();
      if (c->started_) (c->*fn)();
      if (n->destroying()) return;
    }
  };
  bool released = false;
  for (const PointerEvent& e : events) {
    pointer_ = e.pos;
    switch (e.type) {
      case PointerEvent::Type::Down: {
        held_ = true;
        Node* n = pick(e.pos);
        pressed_ = n;
        each(n, &Component::onPointerDown);
        break;
      }
      case PointerEvent::Type::Move:
        break;
      case PointerEvent::Type::Up:
        if (held_) {
          held_ = false;
          released = true;
          Node* n = pressed_.get();
          pressed_.reset();
          each(n, &Component::onPointerUp);
        }
        break;
    }
  }
  if (held_ && !released) each(pressed_.get(), &Component::onPointerDrag);
}

void World::flushDestroyed() {
  while (!pendingDestroy_.empty()) {
    routines_.purgeDead();
    std::vector<Ref<Node>> batch;
    batch.swap(pendingDestroy_);
    for (const Ref<Node>& ref : batch) {
      Node* n = ref.get();
      if (!n || !n->parent()) continue;
      // Children first, so a parent's onDestroy sees its children's clean-up done.
      std::function<void(Node&)> notify = [&](Node& node) {
        for (size_t i = 0; i < node.childCount(); ++i) notify(*node.child(i));
        for (size_t i = 0; i < node.components().size(); ++i) node.components()[i]->onDestroy();
      };
      notify(*n);
      if (pressed_.sameAs(n) || (pressed_ && pressed_->isDescendantOf(*n))) pressed_.reset();
      Node* parent = n->parent();
      auto& siblings = parent->children_;
      auto it = std::find_if(siblings.begin(), siblings.end(),
                             [n](const std::unique_ptr<Node>& c) { return c.get() == n; });
      if (it != siblings.end()) {
        std::unique_ptr<Node> doomed = std::move(*it);
        siblings.erase(it);
        doomed.reset();
      }
    }
  }
  structureChanged();
  touch();
}

void World::runPhase(void (Component::*phase)(), std::string_view name) {
  scratch_ = liveComponents();
  if (!wakeFault_) {
    for (Component* c : scratch_)
      if (stillLive(*c)) (c->*phase)();
    return;
  }
  for (Component* c : scratch_) {
    if (!stillLive(*c)) continue;
    // Asked just before the call, so that what earlier calls of this frame did to it counts. A
    // wake later than now is no fault: a display object may move on in frames run for others.
    const bool waits = c->nextWake() == Component::kNever;
    const ChangeStamp before = changeStamp();
    (c->*phase)();
    // Destruction waits for the end of the frame: c is still there.
    if (waits && changeStamp() != before) wakeFault_(*c, name);
  }
}

World::ChangeStamp World::changeStamp() const {
  // Named calls are left out: a display object's tick calls its handler every frame, and its
  // wake tells when that call will do something.
  return {revision_,      structure_,      random_.draws(),  pendingDestroy_.size(),
          posted_.size(), tweens_.count(), routines_.count()};
}

void World::runFrame(double now) {
  now_ = now;
  ++frames_;

  // Host messages and service hooks (finished web requests).
  std::vector<std::function<void()>> posted;
  posted.swap(posted_);
  for (auto& fn : posted) fn();
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (const auto fn = hooks_[i].fn) (*fn)();
  std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });

  handlePointer();

  // Start what was added since the last frame; what is inactive waits for activation.
  std::vector<Ref<Component>> starting;
  starting.swap(pendingStart_);
  for (const Ref<Component>& ref : starting) {
    Component* c = ref.get();
    if (!c || c->destroying() || c->started_) continue;
    if (!c->node().activeInHierarchy()) {
      pendingStart_.push_back(ref);
      continue;
    }
    c->started_ = true;
    structureChanged();
    c->start();
  }

  runPhase(&Component::update, "update");

  tweens_.update(now_);
  routines_.update();

  runPhase(&Component::lateUpdate, "late update");

  // Taken from the late phase's list for a host that asks, so it need not walk the scene again.
  if (wakeAsked_) {
    wakeCache_ = Wakes{};
    for (Component* c : scratch_)
      if (stillLive(*c) && noteWake(*c, wakeCache_)) break;
    wakeRevision_ = revision_;
  } else {
    wakeRevision_ = 0;
  }

  if (!pendingDestroy_.empty()) flushDestroyed();
}

}  // namespace scene
