#include "scene/core/Events.h"

#include <algorithm>

#include "scene/system/Log.h"

namespace scene {

EventDispatcher::EventDispatcher() : alive_(std::make_shared<bool>(true)) {}

EventDispatcher::~EventDispatcher() {
  *alive_ = false;
}

ListenerToken EventDispatcher::add(std::string name, bool guarded, ObjectRef owner,
                                   std::function<void()> plain,
                                   std::function<void(const EventArgs&)> withData) {
  auto l = std::make_shared<Listener>();
  l->token = next_++;
  l->name = std::move(name);
  l->guarded = guarded;
  l->owner = std::move(owner);
  l->plain = std::move(plain);
  l->withData = std::move(withData);
  listeners_.push_back(l);
  return l->token;
}

ListenerToken EventDispatcher::addEventListener(std::string name, std::function<void()> fn) {
  return add(std::move(name), false, {}, std::move(fn), nullptr);
}
ListenerToken EventDispatcher::addEventListener(std::string name,
                                                std::function<void(const EventArgs&)> fn) {
  return add(std::move(name), false, {}, nullptr, std::move(fn));
}
ListenerToken EventDispatcher::addEventListener(std::string name, ObjectRef owner,
                                                std::function<void()> fn) {
  return add(std::move(name), true, std::move(owner), std::move(fn), nullptr);
}
ListenerToken EventDispatcher::addEventListener(std::string name, ObjectRef owner,
                                                std::function<void(const EventArgs&)> fn) {
  return add(std::move(name), true, std::move(owner), nullptr, std::move(fn));
}

void EventDispatcher::removeEventListener(ListenerToken token) {
  for (auto& l : listeners_)
    if (l->token == token) l->removed = true;
  compact();
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& l : listeners_) l->removed = true;
  compact();
}

bool EventDispatcher::hasEventListener(std::string_view name) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [name](const auto& l) {
    return !l->removed && l->name == name && (!l->guarded || l->owner.live());
  });
}

size_t EventDispatcher::listenerCount() const {
  return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                           [](const auto& l) { return !l->removed; }));
}

void EventDispatcher::compact() {
  if (dispatching_ > 0) return;
  std::erase_if(listeners_, [](const auto& l) { return l->removed; });
}

void EventDispatcher::dispatchEvent(std::string_view name, const std::any& data) {
  std::vector<std::shared_ptr<Listener>> snapshot;
  for (const auto& l : listeners_)
    if (!l->removed && l->name == name) snapshot.push_back(l);
  if (snapshot.empty()) return;
  std::shared_ptr<bool> alive = alive_;
  ++dispatching_;
  const EventArgs args{name, data};
  for (const auto& l : snapshot) {
    if (l->removed) continue;
    if (l->guarded && !l->owner.live()) {
      l->removed = true;
      continue;
    }
    if (l->plain)
      l->plain();
    else if (l->withData)
      l->withData(args);
    // A listener may have destroyed the dispatcher itself.
    if (!*alive) return;
  }
  --dispatching_;
  compact();
}

}  // namespace scene
