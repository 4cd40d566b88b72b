#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/core/Object.h"

namespace scene {

// What a listener that takes data receives.
struct EventArgs {
  std::string_view type;
  const std::any& data;
  template <class T>
  const T* get() const {
    return std::any_cast<T>(&data);
  }
};

using ListenerToken = uint64_t;

// Listeners by event name, with or without data. Dispatch works on a snapshot and re-checks each
// listener, so listeners may add, remove or destroy during a dispatch.
class EventDispatcher {
 public:
  EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  virtual ~EventDispatcher();

  ListenerToken addEventListener(std::string name, std::function<void()> fn);
  ListenerToken addEventListener(std::string name, std::function<void(const EventArgs&)> fn);
  // Guarded by a weak handle: skipped and dropped once the owner is gone.
  ListenerToken addEventListener(std::string name, ObjectRef owner, std::function<void()> fn);
  ListenerToken addEventListener(std::string name, ObjectRef owner,
                                 std::function<void(const EventArgs&)> fn);
  void removeEventListener(ListenerToken token);
  void removeAllEventListeners();
  bool hasEventListener(std::string_view name) const;
  size_t listenerCount() const;

  void dispatchEvent(std::string_view name, const std::any& data = {});

 private:
  struct Listener {
    ListenerToken token;
    std::string name;
    bool guarded = false;
    ObjectRef owner;
    std::function<void()> plain;
    std::function<void(const EventArgs&)> withData;
    bool removed = false;
  };
  ListenerToken add(std::string name, bool guarded, ObjectRef owner, std::function<void()> plain,
                    std::function<void(const EventArgs&)> withData);
  void compact();

  std::vector<std::shared_ptr<Listener>> listeners_;
  std::shared_ptr<bool> alive_;
  ListenerToken next_ = 1;
  int dispatching_ = 0;
};

}  // namespace scene
