#include "platform/AndroidInterface.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "levels/LevelConfig.h"
#include "scene/core/Node.h"
#include "scene/formats/Json.h"
#include "scene/system/Log.h"

namespace {

// Fills the argument slot of requests that have no data of their own.
const std::string kNothing = "trel";

}  // namespace

void AndroidInterface::start() {
  node().setName(OBJECT_NAME);
  if (!GameData::IsDebug) init();
}

// Can be called repeatedly: once an activity is held, it returns at once. In debug mode the object
// gets its name but no activity.
void AndroidInterface::init() {
  if (activity != nullptr) return;
  node().setName(OBJECT_NAME);
  if (!GameData::IsDebug) activity = scene::hostActivity();
}

// Tries to connect on each call while no activity is held, so a request made before start still
// works. The debug test comes before the null test, which keeps debug runs free of warnings about
// a missing host.
void AndroidInterface::send(const std::string& name, const std::string& arg) {
  if (activity == nullptr) init();
  if (GameData::IsDebug) return;
  if (activity == nullptr) {
    scene::Log::warn("AndroidInterface: no host activity, \"", name, "\" not sent");
    return;
  }
  activity->onEvent(name, arg);
}

void AndroidInterface::ShowMoreGame() {
  send("MoreGame", kNothing);
}

void AndroidInterface::ShowLeaderBoard() {
  scene::Log::info("ShowLeaderBoard");
  send("ShowLeaderBoard", kNothing);
}

// A result of 0 from TakeScoreToSubmit means there is nothing to send. The length 16 covers the 15
// letters of the name plus its NUL; without an explicit length the string would stop before the
// NUL.
void AndroidInterface::SubmitScoreAuto(int index) {
  const int a = TakeScoreToSubmit(index, "AndroidInterface");
  if (a == 0) return;
  // The host matches the name with its terminating NUL.
  send(std::string("SubmitScoreAuto\0", 16), std::to_string(a));
}

void AndroidInterface::ReadLoaclData() {
  send("RequestGameData", kNothing);
}

void AndroidInterface::GetNetWorkState() {
  send("GetNetWork", kNothing);
}

void AndroidInterface::TostMessage(const std::string& msg) {
  send("TostMessage", msg);
}

void AndroidInterface::ShowWindows(const std::string& /*title*/, const std::string& content) {
  send("ShowWindows", content);
}

// Logs in debug mode because send drops the request there, which leaves the log as the sole sign
// of the call.
void AndroidInterface::ShowInterstitial() {
  if (GameData::IsDebug) scene::Log::info("ShowInterstitial");
  send("Interstitial", kNothing);
}

void AndroidInterface::OpenGooglePlay(const std::string& url) {
  if (GameData::IsDebug) scene::Log::info("OpenGooglePlay===", url);
  send("OpenGooglePlay", url);
}

void AndroidInterface::ShowFeedBack() {
  send("FeedBack", kNothing);
}

void AndroidInterface::ShowFaceBook() {
  send("FaceBook", kNothing);
}

// Only the exact text "0" means offline; other text counts as online.
void AndroidInterface::CallBackNetState(const std::string& State) {
  GameData::NetAvailable = State == "0" ? 0 : 1;
}

// Merges a leaderboard score into mode 0, and only upwards. With 300 stored in both lists, 250
// changes neither, while 400 replaces both and sets GemChange. Text that is not a positive number
// is ignored.
void AndroidInterface::LeaderBoardScoreCallback(const std::string& score) {
  std::optional<std::int32_t> v = scene::parseDecimalInt(score);
  if (!v || *v <= 0) {
    scene::Log::debug("AndroidInterface: leaderboard score \"", score, "\" ignored");
    return;
  }
  // Both lists are read at index 0 below, so they must have an entry first.
  if (GameData::SubmitHighScore.empty() || GameData::HIGHSCORE.empty()) {
    scene::Log::warn("AndroidInterface: leaderboard score before the mode lists exist");
    return;
  }
  if (GameData::SubmitHighScore[0] < *v) GameData::SubmitHighScore[0] = *v;
  if (GameData::HIGHSCORE[0] < *v) {
    GameConfig::GemChange = true;
    GameData::HIGHSCORE[0] = *v;
  }
  GameData::saveHighSore(0, false);
}

// Loads the received scores only if they unlock more levels than the player has now, so older data
// cannot take progress away.
void AndroidInterface::LoadScoreDataCallBack(const std::string& ScoreStr) {
  if (GameData::GetUnlockLevel(ScoreStr) > LevelConfig::unlock_level) {
    GameData::LoadGameData(0, "score", ScoreStr);
  }
}

void AndroidInterface::LoadStarDataCallBack(const std::string& /*StarStr*/) {}

// One callback serves two kinds of message, told apart by content: "1" switches earn_gem on and
// stores it, and an address sets the server host. Other values change nothing.
void AndroidInterface::BackUmengData(const std::string& Value) {
  if (Value == "1") {
    GameData::earn_gem = 1;
    GameData::SaveIntPrefs("earn_gem", 1);
  } else if (Value.find("http://") != std::string::npos && Value != GameData::ServerHost) {
    // For this run only: the stored copy is not read back at start-up.
    GameData::ServerHost = Value;
    GameData::SaveStringPrefs("ServerHost", Value);
  }
}

// An empty answer keeps the stored value.
void AndroidInterface::BackUserNameData(const std::string& Value) {
  if (Value.empty()) return;
  GameData::UserEmails = Value;
  GameData::SaveStringPrefs("UserEmails", Value);
}

// A call without a parameter table yields an empty string, so the callbacks need no null check of
// their own.
std::string AndroidInterface::CallbackArgument(const scene::ParamsPtr& params) {
  if (!params) return {};
  return params->getString(scene::kHostValueKey);
}

namespace {
// A handler the host calls by name with its one string.
template <void (AndroidInterface::*Callback)(const std::string&)>
scene::HandlerEntry fromHost(std::string_view name) {
  // The callback is a template argument, so the lambda captures nothing and each entry gets its
  // own function. The cast requires the component to be an AndroidInterface, which holds because
  // the entries go into this class's table.
  return {
      name, [](scene::Component& c, const scene::ParamsPtr& params) {
        (static_cast<AndroidInterface&>(c).*Callback)(AndroidInterface::CallbackArgument(params));
      }};
}
}  // namespace

// The names are the ones the host calls, so changing one here breaks that answer. The table is
// built once, on the first call.
const scene::HandlerTable* AndroidInterface::handlers() const {
  static const scene::HandlerTable table(
      PhoneInterface::handlers(),
      {
          fromHost<&AndroidInterface::CallBackNetState>("CallBackNetState"),
          fromHost<&AndroidInterface::LeaderBoardScoreCallback>("LeaderBoardScoreCallback"),
          fromHost<&AndroidInterface::LoadScoreDataCallBack>("LoadScoreDataCallBack"),
          fromHost<&AndroidInterface::LoadStarDataCallBack>("LoadStarDataCallBack"),
          fromHost<&AndroidInterface::BackUmengData>("BackUmengData"),
          fromHost<&AndroidInterface::BackUserNameData>("BackUserNameData"),
      });
  return &table;
}
