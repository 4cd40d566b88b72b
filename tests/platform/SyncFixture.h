#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "display/Events.h"
#include "levels/LevelConfig.h"
#include "platform/AndroidInterface.h"
#include "platform/UHttp.h"
#include "scene/core/Node.h"
#include "scene/host/Host.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"
#include "support/LoopbackServer.h"

namespace sync_test {

using Outcome = std::pair<std::string, int>;  // UpdateEvent state and type

// An in-memory store that also keeps the order of every write.
class WriteLog : public scene::MemoryPreferences {
 public:
  std::vector<std::string> writes;
  void setInt(std::string_view key, std::int32_t value) override {
    writes.emplace_back(key);
    MemoryPreferences::setInt(key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    writes.emplace_back(key);
    MemoryPreferences::setString(key, value);
  }
};

// The sync service played by a loopback server on a free port, the real Android bridge on a
// headless world, fresh statics and a store that records its writes. Every outcome of the
// configuration request heard on the bridge lands in `events`.
class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.started());
    data_test::ResetStatics();
    GameData::SetPreferenceStore(&prefs);
    GameData::InitAry();
    LevelConfig::total_level = 20;
    LevelConfig::unlock_level = 1;
    GameData::levelScoreAry.assign(20, 0);
    GameData::levelStarAry.assign(20, 0);
    GameData::ServerHost = "http://127.0.0.1/";
    GameData::SyncServicePort = std::to_string(server.port());
    scene::setHostActivity(&host);

    scene::WebLimits limits;
    limits.connectTimeout = std::chrono::seconds(3);
    limits.stallTimeout = std::chrono::seconds(3);
    platform::setWebLimits(hw.world(), limits);

    scene::Node* obj = hw.world().createNode("bridge");
    bridge = obj->addComponent<AndroidInterface>();
    bridge->init();
    GameData::GameInterface = bridge;
    bridge->addEventListener(
        PhoneInterface::EVENT_UPDATE_COMPLETE, [this](const scene::EventArgs& e) {
          const UpdateEvent* u = e.get<UpdateEvent>();
          events.emplace_back(u ? u->state : "<no UpdateEvent>", u ? u->type : -1);
        });
  }
  void TearDown() override {
    scene::setHostActivity(nullptr);
    data_test::ResetStatics();
  }

  // What the server answers from now on.
  void Serve(int status, std::string body) {
    std::lock_guard lock(replyMutex);
    reply = services_test::LoopbackServer::response(status, body);
  }
  void Refuse() {
    GameData::SyncServicePort = std::to_string(services_test::LoopbackServer::closedPort());
  }

  // Frames, with a short real pause between them, until every request has been handled.
  void RunUntilHandled() {
    for (int i = 0; i < 4000 && hw.world().routines().count() > 0; ++i) {
      hw.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(hw.world().routines().count(), 0u) << "a sync request never finished";
    hw.step(2);
  }

  void Configure() {
    bridge->UpdateOnlineConfig();
    RunUntilHandled();
  }
  void AskProgress() {
    bridge->RequestGameData();
    RunUntilHandled();
  }
  void Upload() {
    bridge->SaveLeveStarAndScore(300, "0|0|0|0|0|0", "100|200|0|0|0|0");
    RunUntilHandled();
  }

  std::vector<std::string> bodies() const {
    std::vector<std::string> out;
    for (const auto& r : server.received()) out.push_back(r.body);
    return out;
  }

  std::mutex replyMutex;
  std::string reply = services_test::LoopbackServer::response(200, R"({"state":"success"})");
  services_test::LoopbackServer server{[this](const services_test::LoopbackServer::Request&,
                                              services_test::LoopbackServer::Reply& out) {
    std::string bytes;
    {
      std::lock_guard lock(replyMutex);
      bytes = reply;
    }
    out.send(bytes);
  }};
  WriteLog prefs;
  scene::RecordingHost host;
  scene::HeadlessWorld hw;
  AndroidInterface* bridge = nullptr;
  std::vector<Outcome> events;
};

}  // namespace sync_test
