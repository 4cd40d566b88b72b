#include "scene/core/Node.h"

#include <algorithm>
#include <cmath>

#include "scene/core/World.h"
#include "scene/system/Log.h"

namespace scene {
namespace {
size_t g_liveNodes = 0;

Vec3 rotateZ(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  const float r = degToRad(degrees);
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

float safeDiv(float a, float b) {
  return b == 0 ? 0 : a / b;
}
}  // namespace

size_t World::liveNodes() {
  return g_liveNodes;
}

Node::Node(World& world, std::string name) : world_(&world), name_(std::move(name)) {
  ++g_liveNodes;
}

Node::~Node() {
  // Components go before children so none of them outlives the node it belongs to.
  components_.clear();
  children_.clear();
  --g_liveNodes;
}

void Node::touch() const {
  world_->touch();
  lookStamp_ = world_->revision();
}

void Node::touchPlacement() const {
  touch();
  const uint64_t now = lookStamp_;
  thread_local std::vector<const Node*> stack;
  stack.clear();
  for (const auto& c : children_) stack.push_back(c.get());
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    n->lookStamp_ = now;
    for (const auto& c : n->children_) stack.push_back(c.get());
  }
}

void Node::setActive(bool on) {
  if (on == activeSelf_) return;
  activeSelf_ = on;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
  world_->structureChanged();
  touch();
}

void Node::refreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (destroying_) break;
      if (now)
        c->onEnable();
      else
        c->onDisable();
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

Node* Node::child(size_t index) const {
  if (index >= children_.size()) {
    Log::warn("child index ", index, " out of range on '", name_, "'");
    return nullptr;
  }
  return children_[index].get();
}

Node* Node::createChild(std::string name) {
  auto n = std::make_unique<Node>(*world_, std::move(name));
  n->parent_ = this;
  n->activeInHierarchy_ = activeInHierarchy_;
  Node* raw = n.get();
  children_.push_back(std::move(n));
  world_->structureChanged();
  touch();
  return raw;
}

bool Node::isDescendantOf(const Node& other) const {
  for (const Node* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

void Node::setParent(Node* parent, bool keepWorld) {
  Node* target = parent ? parent : &world_->root();
  if (target == this || target->isDescendantOf(*this)) {
    Log::error("setParent: '", name_, "' cannot become a child of its own subtree");
    return;
  }
  if (!parent_ || target == parent_) return;
  const Vec3 pos = position();
  const float rot = rotation();
  const Vec3 scale = lossyScale();
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const std::unique_ptr<Node>& n) { return n.get() == this; });
  if (it == siblings.end()) return;
  std::unique_ptr<Node> self = std::move(*it);
  siblings.erase(it);
  parent_ = target;
  target->children_.push_back(std::move(self));
  if (keepWorld) {
    const Vec3 ps = target->lossyScale();
    localScale_ = {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)};
    setRotation(rot);
    setPosition(pos);
  }
  refreshActive(target->activeInHierarchy_);
  world_->structureChanged();
  touchPlacement();
}

Node* Node::find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (const auto& c : cur->children_)
      if (c->name_ == part && !c->destroying_) {
        next = c.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur == this ? nullptr : cur);
}

Node* Node::findDeep(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->destroying_) continue;
    if (c->name_ == name) return c.get();
    if (Node* n = c->findDeep(name)) return n;
  }
  return nullptr;
}

void Node::setLocalPosition(Vec3 p) {
  if (p == localPos_) return;
  // Depth is part of the drawing order.
  if (p.z != localPos_.z) world_->drawOrderChanged();
  localPos_ = p;
  touchPlacement();
}
void Node::setLocalRotation(float degrees) {
  if (degrees == localRot_) return;
  localRot_ = degrees;
  touchPlacement();
}
void Node::setLocalScale(Vec3 s) {
  if (s == localScale_) return;
  // It scales the depths of the nodes under it.
  if (s.z != localScale_.z) world_->drawOrderChanged();
  localScale_ = s;
  touchPlacement();
}

Vec3 Node::transformPoint(Vec3 v) const {
  const Vec3 scaled{v.x * localScale_.x, v.y * localScale_.y, v.z * localScale_.z};
  const Vec3 p = localPos_ + rotateZ(scaled, localRot_);
  return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Node::inverseTransformPoint(Vec3 w) const {
  const Vec3 q = parent_ ? parent_->inverseTransformPoint(w) : w;
  const Vec3 r = rotateZ(q - localPos_, -localRot_);
  return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

Vec3 Node::position() const {
  return parent_ ? parent_->transformPoint(localPos_) : localPos_;
}

void Node::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

float Node::rotation() const {
  return localRot_ + (parent_ ? parent_->rotation() : 0.0f);
}

void Node::setRotation(float degrees) {
  setLocalRotation(degrees - (parent_ ? parent_->rotation() : 0.0f));
}

Vec3 Node::lossyScale() const {
  if (!parent_) return localScale_;
  const Vec3 p = parent_->lossyScale();
  return {localScale_.x * p.x, localScale_.y * p.y, localScale_.z * p.z};
}

void Node::attach(std::unique_ptr<Component> c) {
  c->node_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_->structureChanged();
  world_->queueStart(ref);
}

int Node::call(std::string_view requested, const ParamsPtr& params) {
  if (destroying_) return 0;
  // Own copy: a handler may overwrite the string the name was read from (a display object
  // switching its handler, for one). Kept on the stack when it fits, as display objects call
  // by name every frame.
  char shortCopy[64];
  std::string longCopy;
  std::string_view handler;
  if (requested.size() <= sizeof shortCopy) {
    handler = {shortCopy, requested.copy(shortCopy, requested.size())};
  } else {
    longCopy = requested;
    handler = longCopy;
  }
  int calls = 0;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    const HandlerTable* table = c->handlers();
    if (!table) continue;
    if (HandlerEntry::Fn fn = table->find(handler)) {
      fn(*c, params);
      ++calls;
      if (destroying_) break;
    }
  }
  if (calls == 0 && !destroying_) Log::warn("no handler '", handler, "' on '", name_, "'");
  return calls;
}

Drawable& Node::addDrawable() {
  if (!drawable_) {
    drawable_ = std::make_unique<Drawable>(*this);
    world_->drawOrderChanged();
    touch();
  }
  return *drawable_;
}

HitArea& Node::addHitArea() {
  if (!hitArea_) hitArea_ = std::make_unique<HitArea>();
  return *hitArea_;
}

void Node::setHitAreaEnabled(bool on) {
  if (hitArea_) hitArea_->enabled = on;
}

void Node::setAnimatorBool(const std::string& name, bool value) {
  auto [it, inserted] = animator_.try_emplace(name, value);
  if (!inserted && it->second == value) return;
  it->second = value;
  touch();
}

bool Node::animatorBool(const std::string& name) const {
  auto it = animator_.find(name);
  return it != animator_.end() && it->second;
}

void Node::markDestroying() {
  destroying_ = true;
  for (auto& c : children_) c->markDestroying();
}

void Node::destroy() {
  if (destroying_) return;
  if (!parent_) {
    Log::error("the world root cannot be destroyed");
    return;
  }
  markDestroying();
  world_->queueDestroy(*this);
  world_->structureChanged();
  touch();
}

}  // namespace scene
