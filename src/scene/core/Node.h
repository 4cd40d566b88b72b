#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "scene/core/Component.h"
#include "scene/core/Drawable.h"
#include "scene/core/Math.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"

namespace scene {

class World;

// A scene object: name, active flag, transform, children, optional drawable and hit area, and
// its components. A node owns its children and components.
class Node final : public Object {
 public:
  Node(World& world, std::string name);
  ~Node() override;

  World& world() const { return *world_; }
  Node* ownerNode() override { return this; }
  bool destroying() const override { return destroying_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Activation.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  // Hierarchy.
  Node* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Node* child(size_t index) const;
  Node* createChild(std::string name);
  // Moves this node under another parent (null: a root), keeping its world transform.
  void setParent(Node* parent, bool keepWorld = true);
  // A direct child by name, or a path of names separated by '/'.
  Node* find(std::string_view path) const;
  // The first descendant (depth-first) with this name.
  Node* findDeep(std::string_view name) const;
  bool isDescendantOf(const Node& other) const;

  // Local transform: position in engine units, rotation in degrees counter-clockwise about the
  // view axis, scale.
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p);
  float localRotation() const { return localRot_; }
  void setLocalRotation(float degrees);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  // World transform, derived from the parents on demand.
  Vec3 position() const;
  void setPosition(Vec3 p);
  float rotation() const;
  void setRotation(float degrees);
  Vec3 lossyScale() const;
  // Converts a world point into this node's local space and back.
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformPoint(Vec3 local) const;

  // Components.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren() const {
    if (T* t = getComponent<T>()) return t;
    for (const auto& ch : children_)
      if (T* t = ch->getComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Named handlers: calls every component of this node that offers the handler. An unknown
  // name is logged and ignored. Returns how many handlers ran.
  int call(std::string_view handler, const ParamsPtr& params = nullptr);

  // Optional parts.
  Drawable* drawable() const { return drawable_.get(); }
  Drawable& addDrawable();
  HitArea* hitArea() const { return hitArea_.get(); }
  HitArea& addHitArea();
  void setHitAreaEnabled(bool on);
  // Animator parameters, such as "unlock" on a level thumbnail.
  void setAnimatorBool(const std::string& name, bool value);
  bool animatorBool(const std::string& name) const;

  // Asks for destruction of this node and its subtree at the end of the frame.
  void destroy();

  // Marks the scene as visibly changed, and this node's look with it.
  void touch() const;
  // The world revision at which this node's look or its place on screen last changed: its own
  // drawable or transform, or the transform of a node above it. A renderer keeps what it
  // worked out for a node while this stays as it was.
  uint64_t lookStamp() const { return lookStamp_; }

 private:
  friend class World;
  void attach(std::unique_ptr<Component> c);
  void refreshActive(bool parentActive);
  void markDestroying();
  // touch(), for a change that moves this node and everything under it.
  void touchPlacement() const;

  World* world_;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::unique_ptr<Drawable> drawable_;
  std::unique_ptr<HitArea> hitArea_;
  std::map<std::string, bool> animator_;
  Vec3 localPos_{};
  float localRot_ = 0;
  Vec3 localScale_{1, 1, 1};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  mutable uint64_t lookStamp_ = 0;
};

}  // namespace scene
