#include "scene/storage/PrefsHeld.h"

#include <utility>
#include <variant>

namespace scene::prefs {

std::int32_t HeldValues::getInt(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

std::string HeldValues::getString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(fallback);
}

void HeldValues::hold(std::string_view key, Write value) {
  if (value) {
    values_.insert_or_assign(std::string(key),
                             std::visit([](const auto& v) -> StoredValue { return v; }, *value));
  } else if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
  }
  writes_.insert_or_assign(std::string(key), std::move(value));
}

void HeldValues::holdClearAll() {
  values_.clear();
  writes_.clear();
  clearAll_ = true;
}

void HeldValues::saved() {
  writes_.clear();
  clearAll_ = false;
}

}  // namespace scene::prefs
