#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scene {

class World;

// The activity that hosts the game (on a phone: the Android side). The game sends it messages
// as a name and one string argument.
class HostActivity {
 public:
  virtual ~HostActivity() = default;
  virtual void onEvent(const std::string& name, const std::string& arg) = 0;
};

// The host the game talks to; null until the host program sets one.
HostActivity* hostActivity();
void setHostActivity(HostActivity* host);

// For tests: keeps every message.
class RecordingHost final : public HostActivity {
 public:
  std::vector<std::pair<std::string, std::string>> events;
  void onEvent(const std::string& name, const std::string& arg) override {
    events.emplace_back(name, arg);
  }
};

// The handler receives the host's string in its parameter table under this key.
inline constexpr std::string_view kHostValueKey = "value";

// Calls from the host back into the scene: the handler `method` of the scene object named
// `object` (found anywhere in the tree), with {"value": arg}. Safe from any thread; delivered
// on the frame thread at the start of the next frame, in the order sent.
class HostChannel {
 public:
  explicit HostChannel(World& world);
  ~HostChannel();
  HostChannel(const HostChannel&) = delete;
  HostChannel& operator=(const HostChannel&) = delete;

  void callBack(std::string object, std::string method, std::string arg);

 private:
  struct Message {
    std::string object, method, arg;
  };
  void deliver();

  World& world_;
  int hook_ = 0;
  std::mutex mutex_;
  std::vector<Message> inbox_;
};

}  // namespace scene
