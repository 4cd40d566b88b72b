#include "scene/host/Host.h"

#include "scene/core/Node.h"
#include "scene/core/Params.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

namespace scene {

namespace {
HostActivity* gHost = nullptr;
}

HostActivity* hostActivity() {
  return gHost;
}

void setHostActivity(HostActivity* host) {
  gHost = host;
}

// world.post is for the frame thread only; messages from another thread wait in the inbox,
// which a frame hook empties in the same host phase of the frame.
HostChannel::HostChannel(World& world) : world_(world) {
  hook_ = world_.addFrameHook([this] { deliver(); },
                              [this] {
                                std::lock_guard<std::mutex> lock(mutex_);
                                return !inbox_.empty();
                              });
}

HostChannel::~HostChannel() {
  world_.removeFrameHook(hook_);
}

void HostChannel::callBack(std::string object, std::string method, std::string arg) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inbox_.push_back({std::move(object), std::move(method), std::move(arg)});
  }
  // An idle host may be waiting for input; this message is work for the next frame.
  world_.wakeFromAnyThread();
}

void HostChannel::deliver() {
  std::vector<Message> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(inbox_);
  }
  for (const Message& m : batch) {
    Node* target = world_.findDeep(m.object);
    if (!target || target->destroying()) {
      Log::warn("host callback ", m.method, " for missing object ", m.object);
      continue;
    }
    target->call(m.method, makeParams({{std::string(kHostValueKey), m.arg}}));
  }
}

}  // namespace scene
