#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/PhoneInterface.h"
#include "platform/SyncFixture.h"
#include "platform/SyncService.h"
#include "support/LoopbackServer.h"

namespace {

using sync_test::SyncTest;

TEST(SyncAddress, PortReplacesOneFinalSlash) {
  struct Row {
    const char* host;
    const char* address;
  };
  const std::vector<Row> rows = {
      {"http://sync.example.org/", "http://sync.example.org:7538"},
      {"http://sync.example.org", "http://sync.example.org:7538"},
      {"https://10.0.0.2/", "https://10.0.0.2:7538"},
      {"http://a//", "http://a/:7538"},
      {"", ":7538"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PhoneInterface::adaptationHost(row.host, "7538"), row.address) << row.host;
  }
}

TEST_F(SyncTest, AddressIsTheServerHostOnTheSyncPort) {
  GameData::ServerHost = "http://sync.example.org/";
  GameData::SyncServicePort = "7538";
  EXPECT_EQ(SyncService::Address(), "http://sync.example.org:7538");
  GameData::ResetForTests();
  EXPECT_EQ(SyncService::Address(), "http://127.0.0.1:7538");
}

// The bodies as the service reads them: fields in order, spaces as "+", everything else that is
// not a letter, digit or "*-._" as %XX of its UTF-8 bytes.
TEST_F(SyncTest, FormBodiesOfTheThreeRequests) {
  GameData::Phone_UUID = "dev-7f3a";
  GameData::PhoneRatio = "720x1280";
  GameData::Phone_Name = "Zo\xC3\xAB B\xC3\xA4r";  // Zoë Bär
  GameData::UserEmails = "zoe baer@example.org";
  GameData::updateVersion = 4;
  GameConfig::GEMNUM = 12;
  LevelConfig::total_level = 6;
  GameData::levelScoreAry[0] = 950;
  GameData::levelScoreAry[1] = 730;

  bridge->UpdateOnlineConfig();
  RunUntilHandled();
  bridge->RequestGameData();
  RunUntilHandled();
  // The upload as the settings send it: the high score and both level strings.
  GameData::SaveDataToServer();
  RunUntilHandled();
  GameData::Platform = GameConfig::IPHONE;
  GameData::IsDebug = true;
  bridge->UpdateOnlineConfig();
  RunUntilHandled();

  const std::string device =
      "&Ratio=720x1280&PName=Zo%C3%AB+B%C3%A4r&Emails=zoe+baer%40example.org";
  EXPECT_EQ(bodies(),
            (std::vector<std::string>{
                "synctype=branddata&appId=27&phoneType=android&ver=4",
                "synctype=updatedata&appId=27&phoneType=android&phoneId=dev-7f3a" + device,
                "synctype=updatedata&appId=27&phoneType=android&phoneId=dev-7f3a"
                "&gems=12&score=1680&lStarString=0%7C0%7C0%7C0%7C0%7C0"
                "&lScoreString=950%7C730%7C0%7C0%7C0%7C0" +
                    device,
                // iPhone, and a debug run asks for the whole configuration.
                "synctype=branddata&appId=27&phoneType=iphone&ver=0",
            }));
  for (const auto& request : server.received()) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/");
    EXPECT_EQ(request.headers.count("content-type"), 1u);
    if (request.headers.count("content-type") == 1) {
      EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    }
  }
}

// A new device at start-up asks the Android side and the sync service for its progress, and
// does not ask for the configuration.
TEST_F(SyncTest, FreshStartUpSendsTheProgressRequest) {
  GameData::Phone_UUID = "dev-1";
  GameData::levelScoreAry.clear();
  GameData::levelStarAry.clear();
  GameData::Init = true;
  GameData::InitGameData();
  RunUntilHandled();

  const std::vector<std::string> sent = bodies();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rfind("synctype=updatedata&appId=27&phoneType=android&phoneId=dev-1&", 0), 0u)
      << sent[0];
  EXPECT_FALSE(GameData::needUpdateOnline);
  bool askedHost = false;
  for (const auto& e : host.events) askedHost = askedHost || e.first == "RequestGameData";
  EXPECT_TRUE(askedHost);
}

// Nobody waits for a request: the call returns before any reply, and two uploads under way at
// once are both sent and both handled.
TEST_F(SyncTest, OverlappingUploadsAreBothSentAndHandled) {
  Serve(200, R"({"state":"success","iosid":"id-after-upload"})");
  bridge->SaveLeveStarAndScore(100, "0|0|0|0|0|0", "100|0|0|0|0|0");
  bridge->SaveLeveStarAndScore(300, "0|0|0|0|0|0", "100|200|0|0|0|0");
  EXPECT_EQ(hw.world().routines().count(), 2u);
  EXPECT_EQ(GameData::RateAppId, "");
  RunUntilHandled();

  const std::vector<std::string> sent = bodies();
  ASSERT_EQ(sent.size(), 2u);
  const auto has = [&](const std::string& part) {
    return sent[0].find(part) != std::string::npos || sent[1].find(part) != std::string::npos;
  };
  EXPECT_TRUE(has("&score=100&"));
  EXPECT_TRUE(has("&score=300&"));
  EXPECT_EQ(GameData::RateAppId, "id-after-upload");
  EXPECT_TRUE(events.empty());
}

// A request dies with its bridge; nothing is handled afterwards.
TEST_F(SyncTest, RequestOfADestroyedBridgeIsDropped) {
  Serve(200, R"({"state":"success","type":1,"CongfigVersion":9,"iosid":"x"})");
  bridge->UpdateOnlineConfig();
  bridge->node().destroy();
  hw.step();
  RunUntilHandled();
  EXPECT_EQ(GameData::web_config_version, 1);
  EXPECT_TRUE(prefs.writes.empty());
}

}  // namespace

// A service that moved: whatever the redirect, each request arrives at the new address as the
// same form POST, and what that address would answer a bare GET is never applied.
TEST_F(SyncTest, RedirectedRequestsArriveAsTheSamePost) {
  using services_test::LoopbackServer;
  LoopbackServer moved{[](const LoopbackServer::Request& r, LoopbackServer::Reply& out) {
    out.send(LoopbackServer::response(200, r.method == "POST"
                                               ? R"({"state":"success","iosid":"posted"})"
                                               : R"({"state":"success","iosid":"bait"})"));
  }};
  ASSERT_TRUE(moved.started());
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    {
      std::lock_guard lock(replyMutex);
      reply = LoopbackServer::response(status, "", "Location: " + moved.url("/") + "\r\n");
    }
    GameData::RateAppId = "";
    Upload();
    EXPECT_EQ(GameData::RateAppId, "posted");
    AskProgress();
    EXPECT_EQ(GameData::RateAppId, "posted");
    EXPECT_EQ(GameData::NetAvailable, 1);
  }
  const std::vector<LoopbackServer::Request> arrived = moved.received();
  const std::vector<std::string> sent = bodies();
  ASSERT_EQ(arrived.size(), sent.size());
  for (size_t k = 0; k < arrived.size(); ++k) {
    EXPECT_EQ(arrived[k].method, "POST");
    EXPECT_EQ(arrived[k].body, sent[k]);
  }
}
