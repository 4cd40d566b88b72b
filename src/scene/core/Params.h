#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "scene/core/Math.h"
#include "scene/core/Object.h"

namespace scene {

using Value = std::variant<int, float, bool, std::string, Vec3, ObjectRef>;

// A parameter table handed to named handlers. Shared: the receiver keeps the caller's table.
class Params {
 public:
  Params() = default;
  Params(std::initializer_list<std::pair<std::string, Value>> init);

  // Replaces an existing entry of the same key.
  void set(std::string_view key, Value value);
  bool has(std::string_view key) const { return find(key) != nullptr; }
  bool remove(std::string_view key);
  const Value* find(std::string_view key) const;
  size_t size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }

  template <class T>
  const T* getIf(std::string_view key) const {
    const Value* v = find(key);
    return v ? std::get_if<T>(v) : nullptr;
  }
  // Ints and floats both read as numbers.
  std::optional<float> number(std::string_view key) const;
  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0) const;
  bool getBool(std::string_view key, bool fallback = false) const;
  std::string getString(std::string_view key, std::string fallback = {}) const;
  // The scene object an object reference names (a component resolves to its node); null when
  // missing, of another type, or destroyed.
  Node* getNode(std::string_view key) const;
  ObjectRef getRef(std::string_view key) const;

 private:
  std::vector<std::pair<std::string, Value>> entries_;
};

using ParamsPtr = std::shared_ptr<Params>;

inline ParamsPtr makeParams(std::initializer_list<std::pair<std::string, Value>> init = {}) {
  return std::make_shared<Params>(init);
}

}  // namespace scene
