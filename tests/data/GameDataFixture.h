#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "levels/LevelConfig.h"
#include "platform/PhoneInterface.h"
#include "scene/core/Node.h"
#include "scene/core/Random.h"
#include "scene/core/World.h"
#include "scene/host/Device.h"
#include "scene/storage/Prefs.h"
#include "scene/system/Log.h"

namespace data_test {

// A bridge that records which operations were asked for, with their arguments.
class RecordingBridge : public PhoneInterface {
 public:
  std::vector<std::string> calls;
  struct Upload {
    int score;
    std::string stars;
    std::string scores;
  };
  std::vector<Upload> uploads;

  void ShowMoreGame() override { calls.push_back("ShowMoreGame"); }
  void ShowLeaderBoard() override { calls.push_back("ShowLeaderBoard"); }
  void SubmitScoreAuto(int index) override {
    calls.push_back("SubmitScoreAuto " + std::to_string(index));
  }
  void TostMessage(const std::string& msg) override { calls.push_back("TostMessage " + msg); }
  void ShowInterstitial() override { calls.push_back("ShowInterstitial"); }
  void ShowWindows(const std::string& title, const std::string& content) override {
    calls.push_back("ShowWindows " + title + "/" + content);
  }
  void GetNetWorkState() override { calls.push_back("GetNetWorkState"); }
  void ReadLoaclData() override { calls.push_back("ReadLoaclData"); }
  void UpdateOnlineConfig() override { calls.push_back("UpdateOnlineConfig"); }
  void RequestGameData() override { calls.push_back("RequestGameData"); }
  void SaveLeveStarAndScore(int score, const std::string& stardata,
                            const std::string& scoredata) override {
    calls.push_back("SaveLeveStarAndScore");
    uploads.push_back({score, stardata, scoredata});
  }
  // (mode, score) of each mode best sent.
  std::vector<std::pair<int, int>> modeUploads;
  void SaveModeScore(int mode, int score) override { modeUploads.push_back({mode, score}); }
};

inline void ResetStatics() {
  GameData::ResetForTests();
  GameConfig::ResetForTests();
  LevelConfig::ResetForTests();
  scene::setLocalDateTimeProvider({});
  scene::Log::setDebug(false);
}

// Fresh statics, an in-memory store and a seeded random source for every test; the store
// survives RestartRun so a test can play a second launch of the same device.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatics();
    InstallServices();
  }
  void TearDown() override { ResetStatics(); }

  void InstallServices() {
    GameData::SetPreferenceStore(&prefs);
    GameData::SetRandom(&random);
  }
  // A new process on the same device: statics back to their start values, the store kept.
  void RestartRun() {
    ResetStatics();
    InstallServices();
  }

  RecordingBridge& AttachBridge() {
    scene::Node* node = world.createNode("AndroidManager");
    RecordingBridge* b = node->addComponent<RecordingBridge>();
    GameData::GameInterface = b;
    return *b;
  }

  // The start-up the controller runs, up to the catalogue being read.
  void StartUp() {
    GameData::InitAry();
    GameConfig::init();
    LevelConfig::init();
    GameData::Init = true;
    GameData::InitGameData();
  }

  scene::MemoryPreferences prefs;
  scene::Random random{7};
  scene::World world;
};

}  // namespace data_test
