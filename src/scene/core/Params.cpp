#include "scene/core/Params.h"

#include <cmath>
#include <limits>

namespace scene {

Params::Params(std::initializer_list<std::pair<std::string, Value>> init) {
  for (const auto& [k, v] : init) set(k, v);
}

void Params::set(std::string_view key, Value value) {
  for (auto& e : entries_) {
    if (e.first == key) {
      e.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(key), std::move(value));
}

bool Params::remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

const Value* Params::find(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

std::optional<float> Params::number(std::string_view key) const {
  const Value* v = find(key);
  if (!v) return std::nullopt;
  if (const int* i = std::get_if<int>(v)) return static_cast<float>(*i);
  if (const float* f = std::get_if<float>(v)) return *f;
  return std::nullopt;
}

int Params::getInt(std::string_view key, int fallback) const {
  const Value* v = find(key);
  if (!v) return fallback;
  if (const int* i = std::get_if<int>(v)) return *i;
  if (const float* f = std::get_if<float>(v)) {
    if (!std::isfinite(*f) || std::fabs(*f) > static_cast<float>(std::numeric_limits<int>::max()))
      return fallback;
    return static_cast<int>(*f);
  }
  return fallback;
}

float Params::getFloat(std::string_view key, float fallback) const {
  return number(key).value_or(fallback);
}

bool Params::getBool(std::string_view key, bool fallback) const {
  const bool* b = getIf<bool>(key);
  return b ? *b : fallback;
}

std::string Params::getString(std::string_view key, std::string fallback) const {
  const std::string* s = getIf<std::string>(key);
  return s ? *s : fallback;
}

ObjectRef Params::getRef(std::string_view key) const {
  const ObjectRef* r = getIf<ObjectRef>(key);
  return r ? *r : ObjectRef{};
}

Node* Params::getNode(std::string_view key) const {
  Object* o = getRef(key).get();
  return o ? o->ownerNode() : nullptr;
}

}  // namespace scene
