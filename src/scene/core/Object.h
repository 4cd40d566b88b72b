#pragma once

#include <memory>

namespace scene {

class Node;

// Shared between an object and every weak handle to it; cleared when the object dies.
struct Life {
  class Object* object = nullptr;
};

// Base of everything a weak handle can point at (nodes and components).
class Object {
 public:
  Object() : life_(std::make_shared<Life>(Life{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->object = nullptr; }

  // The scene object this is, or is attached to.
  virtual Node* ownerNode() = 0;
  // True from the moment destruction was asked for; such objects get no further calls.
  virtual bool destroying() const = 0;

  const std::shared_ptr<Life>& life() const { return life_; }

 private:
  std::shared_ptr<Life> life_;
};

// Weak handle: reads as null once its object has been destroyed (at the end of the frame in
// which destruction was asked for).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object) {
    if (object) life_ = static_cast<const Object*>(object)->life();
  }
  template <class U>
  Ref(const Ref<U>& other) : life_(other.lifeHandle()), ptr_(other.rawUnchecked()) {}

  T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Alive and not on its way out.
  bool live() const {
    T* p = get();
    return p && !static_cast<const Object*>(p)->destroying();
  }
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }
  bool sameAs(const T* other) const { return get() == other; }

  const std::shared_ptr<Life>& lifeHandle() const { return life_; }
  T* rawUnchecked() const { return ptr_; }

 private:
  std::shared_ptr<Life> life_;
  T* ptr_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
  return a.get() == b.get();
}

using ObjectRef = Ref<Object>;

}  // namespace scene
