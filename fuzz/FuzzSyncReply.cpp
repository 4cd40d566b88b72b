// Sync replies are JSON from the network. Each input is the body of a configuration reply, a
// progress reply and an upload reply in turn, each handled from a fresh start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "levels/LevelConfig.h"
#include "platform/PhoneInterface.h"
#include "platform/SyncService.h"
#include "scene/core/Node.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Prefs.h"

namespace {

// A bridge that sends nothing: a reply must never start another request.
class QuietBridge : public PhoneInterface {
 public:
  int requests = 0;
  void UpdateOnlineConfig() override { ++requests; }
  void RequestGameData() override { ++requests; }
  void SaveLeveStarAndScore(int, const std::string&, const std::string&) override { ++requests; }
};

// The memory store, with every value it holds readable for comparison.
class ShadowPreferences : public scene::MemoryPreferences {
 public:
  std::map<std::string, std::string, std::less<>> shadow;
  void setInt(std::string_view key, std::int32_t value) override {
    shadow[std::string(key)] = "i" + std::to_string(value);
    MemoryPreferences::setInt(key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    shadow[std::string(key)] = "s" + std::string(value);
    MemoryPreferences::setString(key, value);
  }
  void deleteKey(std::string_view key) override {
    if (auto it = shadow.find(key); it != shadow.end()) shadow.erase(it);
    MemoryPreferences::deleteKey(key);
  }
  void deleteAll() override {
    shadow.clear();
    MemoryPreferences::deleteAll();
  }
};

// What a reply can change: the saved values and the progress held in memory.
struct Held {
  std::map<std::string, std::string, std::less<>> saved;
  int gems;
  int unlock;
  int current;
  std::vector<int> stars;
  std::vector<int> scores;
  std::vector<int> high;
  bool operator==(const Held&) const = default;
};

struct Stage {
  scene::HeadlessWorld hw;
  ShadowPreferences prefs;
  QuietBridge* bridge = nullptr;
  int events = 0;

  Stage() {
    bridge = hw.world().createNode("bridge")->addComponent<QuietBridge>();
    bridge->addEventListener(PhoneInterface::EVENT_UPDATE_COMPLETE,
                             [this](const scene::EventArgs& e) {
                               fuzz::require(e.get<UpdateEvent>() != nullptr,
                                             "the configuration event carries an UpdateEvent");
                               ++events;
                             });
  }

  Held held() const {
    // A summed high score is brought up to date when read; read it as the game would.
    for (size_t m = 0; m < GameData::HIGHSCORE.size(); ++m) {
      (void)GameData::getHighScore(static_cast<int>(m));
    }
    return {prefs.shadow,
            GameConfig::GEMNUM,
            LevelConfig::unlock_level,
            LevelConfig::current_level,
            GameData::levelStarAry,
            GameData::levelScoreAry,
            GameData::HIGHSCORE};
  }

  // A started game with the built-in catalogue and no progress yet, in one of a few situations
  // the replies read: 0 plain, 1 already activated in a debug build, 2 a mode with no high-score
  // slot, 3 a mode whose high score is not the level sum, with progress held.
  void fresh(size_t situation) {
    GameData::ResetForTests();
    GameConfig::ResetForTests();
    LevelConfig::ResetForTests();
    prefs.deleteAll();
    GameData::SetPreferenceStore(&prefs);
    GameData::InitAry();
    GameData::GameInterface = bridge;
    LevelConfig::total_level = 20;
    LevelConfig::unlock_level = 1;
    LevelConfig::current_level = 1;
    GameData::levelScoreAry.assign(20, 0);
    GameData::levelStarAry.assign(20, 0);
    bridge->requests = 0;
    events = 0;
    if (situation == 1) {
      GameData::IsDebug = true;
      GameData::activate_bool = 1;
    } else if (situation == 2) {
      GameData::levelMode_Index = 3;
    } else if (situation == 3) {
      GameData::HighscoreType = {1};
      LevelConfig::unlock_level = 5;
      LevelConfig::current_level = 5;
      GameData::levelStarAry[3] = 2;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silenceLog();
  static Stage stage;
  SyncService::Reply reply;
  reply.text.assign(reinterpret_cast<const char*>(data), size);
  // As the request's collection leaves it.
  reply.failed = reply.text.empty() || reply.text.size() > SyncService::kMaxReplyBytes;
  // The length picks the situation, so every reply text stays a plain JSON seed.
  const size_t situation = size % 4;

  stage.fresh(situation);
  SyncService::ConfigurationReply(*stage.bridge, reply);
  fuzz::require(stage.events <= 1, "a configuration reply sends at most one event");
  fuzz::require(GameConfig::GEMNUM == 0, "a configuration reply brings no gems");
  fuzz::require(stage.bridge->requests == 0, "a configuration reply starts no request");
  // The service may send the same answer again; it must change nothing more.
  const Held configured = stage.held();
  SyncService::ConfigurationReply(*stage.bridge, reply);
  fuzz::require(stage.held() == configured, "a configuration reply handled twice changes no more");

  stage.fresh(situation);
  SyncService::ProgressReply(reply);
  const Held progressed = stage.held();
  SyncService::ProgressReply(reply);
  fuzz::require(stage.held() == progressed, "a progress reply handled twice changes no more");
  fuzz::require(stage.events == 0, "a progress reply sends no event");
  fuzz::require(stage.bridge->requests == 0, "a progress reply starts no request");
  fuzz::require(LevelConfig::unlock_level >= 1, "a progress reply keeps level 1 open");
  if (situation == 1) fuzz::require(GameConfig::GEMNUM == 0, "only the first answer brings gems");
  if (situation == 3) {
    fuzz::require(LevelConfig::unlock_level == 5, "a mode not summed keeps the held progress");
  }

  stage.fresh(situation);
  SyncService::UploadReply(reply);
  const Held uploaded = stage.held();
  SyncService::UploadReply(reply);
  fuzz::require(stage.held() == uploaded, "an upload reply handled twice changes no more");
  fuzz::require(stage.events == 0, "an upload reply sends no event");
  fuzz::require(GameConfig::GEMNUM == 0, "an upload reply brings no gems");
  fuzz::require(stage.bridge->requests == 0, "an upload reply starts no request");

  return 0;
}
