#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "scene/core/Component.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/host/Host.h"
#include "support/LogCapture.h"

namespace {

class Manager : public scene::Component {
 public:
  std::vector<std::string> heard;
  void CallBackNetState(const scene::ParamsPtr& p) {
    heard.push_back("net:" + (p ? p->getString(scene::kHostValueKey) : "<null>"));
  }
  void BackUserNameData(const scene::ParamsPtr& p) {
    heard.push_back("user:" + (p ? p->getString(scene::kHostValueKey) : "<null>"));
  }
  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable table(
        nullptr, {scene::handler<&Manager::CallBackNetState>("CallBackNetState"),
                  scene::handler<&Manager::BackUserNameData>("BackUserNameData")});
    return &table;
  }
};

struct HostScene {
  scene::World world;
  Manager* manager = nullptr;
  HostScene() {
    scene::Node* shell = world.createNode("Shell");
    manager = shell->createChild("AndroidManager")->addComponent<Manager>();
    world.runFrame(0);
  }
};

TEST(HostChannel, CallbacksArriveInTheNextFrameInOrder) {
  HostScene s;
  scene::HostChannel channel(s.world);
  channel.callBack("AndroidManager", "CallBackNetState", "0");
  channel.callBack("AndroidManager", "BackUserNameData", "a@b.c");
  EXPECT_TRUE(s.manager->heard.empty());  // not inside the call
  s.world.runFrame(0.1);
  EXPECT_EQ(s.manager->heard, (std::vector<std::string>{"net:0", "user:a@b.c"}));
  s.world.runFrame(0.2);
  EXPECT_EQ(s.manager->heard.size(), 2u);  // delivered once
}

TEST(HostChannel, CallbackFromAnotherThreadIsDeliveredOnTheFrameThread) {
  HostScene s;
  scene::HostChannel channel(s.world);
  std::thread t([&] { channel.callBack("AndroidManager", "CallBackNetState", "1"); });
  t.join();
  s.world.runFrame(0.1);
  EXPECT_EQ(s.manager->heard, (std::vector<std::string>{"net:1"}));
}

TEST(HostChannel, UnknownObjectIsLoggedAndSkipped) {
  HostScene s;
  scene::HostChannel channel(s.world);
  LogCapture log;
  channel.callBack("Nobody", "CallBackNetState", "1");
  channel.callBack("AndroidManager", "CallBackNetState", "1");
  s.world.runFrame(0.1);
  EXPECT_TRUE(log.contains("Nobody"));
  EXPECT_EQ(s.manager->heard, (std::vector<std::string>{"net:1"}));
}

TEST(HostActivity, RecordingHostKeepsMessages) {
  scene::RecordingHost host;
  scene::setHostActivity(&host);
  scene::hostActivity()->onEvent("TostMessage", "hello");
  scene::setHostActivity(nullptr);
  EXPECT_EQ(host.events,
            (std::vector<std::pair<std::string, std::string>>{{"TostMessage", "hello"}}));
}

}  // namespace
