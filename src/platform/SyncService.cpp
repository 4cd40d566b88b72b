#include "platform/SyncService.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "levels/LevelConfig.h"
#include "platform/PhoneInterface.h"
#include "platform/UHttp.h"
#include "scene/system/Log.h"

namespace {

using scene::JsonStatus;
using scene::JsonType;
using scene::JsonValue;

// Searches the raw reply text, so a hit inside another name or a value counts too. It only tells
// whether an optional member is worth reading; the typed read that follows decides.
bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

void logUnreadable(std::string_view name, JsonStatus status, const char* what) {
  scene::Log::warn("SyncService: member \"", name, "\" ",
                   status == JsonStatus::Missing ? "missing" : what, ", rest of the reply skipped");
}

// A number member that fits 32 bits; logged and nullopt otherwise.
std::optional<int> readInt(const JsonValue& data, std::string_view name) {
  // Asking for the type here makes a missing member and one of another type fail alike; the status
  // keeps them apart for the log.
  const JsonValue v = data.member(name, JsonType::Number);
  if (!v.ok()) {
    logUnreadable(name, v.status(), "not a number");
    return std::nullopt;
  }
  // A value such as 3000000000 is a number but does not fit, so it is refused instead of being cut
  // down.
  const std::optional<std::int32_t> n = v.toInt();
  if (!n) {
    logUnreadable(name, JsonStatus::WrongType, "not a 32-bit integer");
    return std::nullopt;
  }
  return static_cast<int>(*n);
}

// An empty string is passed on as a value; a rule that must not take one tests for it itself, as
// applyIAdUnit does.
std::optional<std::string> readString(const JsonValue& data, std::string_view name) {
  const JsonValue v = data.member(name, JsonType::String);
  if (!v.ok()) {
    logUnreadable(name, v.status(), "not a string");
    return std::nullopt;
  }
  return v.toString();
}

// False means only that the member could not be read. An unchanged value returns true without
// writing the preference again.
bool storeIntIfDiffers(const JsonValue& data, std::string_view member, int& field,
                       std::string_view prefKey) {
  const std::optional<int> v = readInt(data, member);
  if (!v) return false;
  if (*v != field) {
    field = *v;
    GameData::SaveIntPrefs(prefKey, *v);
  }
  return true;
}

// The text counterpart of storeIntIfDiffers, with the same meaning of its result; an empty string
// replaces a held one.
bool storeStringIfDiffers(const JsonValue& data, std::string_view member, std::string& field,
                          std::string_view prefKey) {
  const std::optional<std::string> v = readString(data, member);
  if (!v) return false;
  if (*v != field) {
    field = *v;
    GameData::SaveStringPrefs(prefKey, *v);
  }
  return true;
}

bool applyConfigVersion(std::string_view text, const JsonValue& data) {
  // A reply without the member is normal, so it returns true and the handling goes on.
  if (!contains(text, "CongfigVersion")) return true;
  const std::optional<int> v = readInt(data, "CongfigVersion");
  if (!v) return false;
  // The version only rises: with 5 held, a reply of 4 or 5 changes nothing and 6 is stored. Zero
  // and negative numbers are passed over without stopping the reply.
  if (*v > 0 && *v > GameData::web_config_version) {
    GameData::web_config_version = *v;
    GameData::SaveIntPrefs("web_config_version", *v);
  }
  return true;
}

bool applyRateAppId(std::string_view text, const JsonValue& data) {
  // The member is optional, which is why callers must pass the real reply text for this key; with
  // empty text the rule would do nothing and return true.
  if (!contains(text, "iosid")) return true;
  return storeStringIfDiffers(data, "iosid", GameData::RateAppId, "RateAppId");
}

bool applyUpdateVersion(std::string_view, const JsonValue& data) {
  // The rule's key is updateVersion, but the member it reads is updateVer. The stored number goes
  // back to the service as "ver" in the next ConfigurationForm of a build that is not a debug one.
  const std::optional<int> v = readInt(data, "updateVer");
  if (!v) return false;
  GameData::updateVersion = *v;
  GameData::SaveIntPrefs("updateVersion", *v);
  return true;
}

bool applySubmitCha(std::string_view, const JsonValue& data) {
  const std::optional<int> v = readInt(data, "Submit_Cha");
  if (!v) return false;
  // Zero or less keeps the held value, yet counts as handled so that the later keys are still
  // applied.
  if (*v > 0) {
    GameData::update_time_cha = *v;
    GameData::SaveIntPrefs("updateTimeCha", *v);
  }
  return true;
}

bool applyInAdShow(std::string_view, const JsonValue& data) {
  return storeIntIfDiffers(data, "InAdShow", GameData::InAdShow, "InAdShow");
}

bool applyTuiRate(std::string_view, const JsonValue& data) {
  return storeIntIfDiffers(data, "TuiRate", GameData::tuijian_Rate, "tuijian_Rate");
}

bool applyTuiIcon(std::string_view, const JsonValue& data) {
  return storeStringIfDiffers(data, "TuiIcon", GameData::tujian_icon, "tujian_icon");
}

bool applyTuiAppId(std::string_view, const JsonValue& data) {
  const std::optional<std::string> v = readString(data, "TuiAppId");
  if (!v) return false;
  if (*v != GameData::tujian_appId) {
    // A new recommended app may be offered at once: forget that the old one was opened and
    // when the prompt last showed.
    GameData::SaveIntPrefs(GameData::tujian_appId + "_tui", 0);
    GameData::SaveIntPrefs("LastPopTuiTimes", 0);
    // Replaced only after the flag is cleared, because that preference's key is built from the old
    // identifier: going from A to B resets A_tui.
    GameData::tujian_appId = *v;
    GameData::SaveStringPrefs("tujian_appId", *v);
  }
  return true;
}

bool applyIAdShow(std::string_view, const JsonValue& data) {
  // Three names meet here: the rule key IAdShow, the reply member IAd_Show and the preference
  // IAdShow. Renaming one does not carry over to the others.
  return storeIntIfDiffers(data, "IAd_Show", GameData::IAd_Show, "IAdShow");
}

bool applyIAdUnit(std::string_view, const JsonValue& data) {
  // Null is how the service says "no unit"; it keeps the one held.
  const JsonValue any = data.member("IAd_Unit");
  // The untyped lookup lets null through to this test; readString would refuse it as a wrong type
  // and end the handling of the reply.
  if (any.ok() && any.type() == JsonType::Null) return true;
  const std::optional<std::string> v = readString(data, "IAd_Unit");
  if (!v) return false;
  // An empty unit is treated like null and leaves the held one in place.
  if (!v->empty() && *v != GameData::IAd_Unit) {
    GameData::IAd_Unit = *v;
    GameData::SaveStringPrefs("IAdUnit", *v);
  }
  return true;
}

bool applyFlowTuiIcon(std::string_view, const JsonValue& data) {
  return storeStringIfDiffers(data, "FlowTuiIcon", GameData::flowtujian_icon, "flowtujian_icon");
}

bool applyFlowTuiAppleId(std::string_view, const JsonValue& data) {
  const std::optional<std::string> v = readString(data, "FlowTuiAppleId");
  if (!v) return false;
  if (*v != GameData::flowtui_appleId) {
    // This key must keep the form FlowAds::PressedKey describes. It is built from the outgoing
    // identifier, so it has to be written before the assignment below.
    GameData::SaveIntPrefs(GameData::flowtui_appleId + "_flowtui", 0);
    GameData::flowtui_appleId = *v;
    GameData::SaveStringPrefs("flowtui_appleId", *v);
  }
  return true;
}

bool applyActivate(std::string_view text, const JsonValue& data) {
  // The gems come with the first answer only.
  if (GameData::activate_bool == 0 && contains(text, "Gems")) {
    const std::optional<int> gems = readInt(data, "Gems");
    if (!gems) return false;
    // Added in 64 bits and then clamped, since a plain int sum could overflow: 2147483600 held
    // plus 100 ends at 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(GameConfig::GEMNUM) + *gems;
    GameConfig::GEMNUM = static_cast<int>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    GameData::SaveGemNum(false);
  }
  // Set only after the gems were read. An unreadable Gems member returns earlier and leaves the
  // flag at 0, so a later answer can still grant them.
  GameData::activate_bool = 1;
  GameData::SaveIntPrefs("activate", 1);
  return true;
}

bool applyScore(std::string_view, const JsonValue& data) {
  const std::optional<std::string> s = readString(data, "score");
  if (!s) return false;
  // The score arrives as text. Text that is no number, zero and negative values are ignored but
  // return true, so the level strings after it still get their turn.
  const std::optional<std::int32_t> v = scene::parseDecimalInt(*s);
  if (!v || *v <= 0) {
    scene::Log::info("SyncService: saved high score \"", *s, "\" ignored");
    return true;
  }
  const int m = GameData::levelMode_Index;
  // The mode indexes both lists below, so it has to lie inside each of them.
  if (m < 0 || static_cast<std::size_t>(m) >= GameData::SubmitHighScore.size() ||
      static_cast<std::size_t>(m) >= GameData::HIGHSCORE.size()) {
    scene::Log::warn("SyncService: saved high score for unknown mode ", m, " skipped");
    return true;
  }
  const auto i = static_cast<std::size_t>(m);
  // Raising the handed-over mark together with the high score keeps a restored score from being
  // submitted again. With 300 held in both, a reply of "500" sets both to 500, and
  // TakeScoreToSubmit then returns 0; a reply of "200" lowers neither.
  if (GameData::SubmitHighScore[i] < *v) GameData::SubmitHighScore[i] = *v;
  if (GameData::getHighScore(m) < *v) GameData::HIGHSCORE[i] = *v;
  GameData::saveHighSore(m, false);
  return true;
}

// A saved level string replaces the held one only when it gets at least as far.
bool applyLevelString(const JsonValue& data, std::string_view member, std::string_view type) {
  const std::optional<std::string> s = readString(data, member);
  if (!s) return false;
  // The string is considered only if at least one entry of HighscoreType is 0; with no such entry
  // it is ignored, however far it gets.
  const bool summed = std::any_of(GameData::HighscoreType.begin(), GameData::HighscoreType.end(),
                                  [](int t) { return t == 0; });
  // Equal progress is accepted too: with 12 as the held unlock level, a string that reaches 12 is
  // loaded and one that reaches 11 is not.
  if (summed && GameData::GetUnlockLevel(*s) >= LevelConfig::unlock_level) {
    GameData::LoadGameData(GameData::levelMode_Index, type, *s);
  } else {
    scene::Log::info("SyncService: saved ", member, " behind the held progress, ignored");
  }
  return true;
}

bool applyLevelScoreString(std::string_view, const JsonValue& data) {
  return applyLevelString(data, "LevelScoreString", "score");
}

bool applyLevelStarString(std::string_view, const JsonValue& data) {
  return applyLevelString(data, "LevelStarString", "star");
}

// Pairs a key with the function that applies it. The text argument is the raw reply, needed by the
// rules that first search it for an optional member; the other rules leave it unnamed.
struct KeyRule {
  std::string_view key;
  bool (*apply)(std::string_view text, const JsonValue& data);
};

// A key is the name callers use and may differ from the member its rule reads. The order here does
// not decide the order of applying; the callers do that by the order of their SaveKeyValue calls.
constexpr KeyRule kKeyRules[] = {
    {"CongfigVersion", applyConfigVersion},
    {"iosid", applyRateAppId},
    {"updateVersion", applyUpdateVersion},
    {"Submit_Cha", applySubmitCha},
    {"InAdShow", applyInAdShow},
    {"TuiRate", applyTuiRate},
    {"TuiIcon", applyTuiIcon},
    {"TuiAppId", applyTuiAppId},
    {"IAdShow", applyIAdShow},
    {"IAdUnit", applyIAdUnit},
    {"FlowTuiIcon", applyFlowTuiIcon},
    {"FlowTuiAppleId", applyFlowTuiAppleId},
    {"activate", applyActivate},
    {"score", applyScore},
    {"LevelScoreString", applyLevelScoreString},
    {"LevelStarString", applyLevelStarString},
};

// The settings a configuration reply of type 1 carries, in the order they are applied.
constexpr std::string_view kConfigurationKeys[] = {
    "iosid",    "updateVersion", "Submit_Cha", "InAdShow",    "TuiRate",        "TuiIcon",
    "TuiAppId", "IAdShow",       "IAdUnit",    "FlowTuiIcon", "FlowTuiAppleId",
};

// The reply's root object, or nullopt (logged) when the text is not one.
std::optional<JsonValue> parseReply(const std::string& text, const char* which) {
  scene::JsonParseResult parsed = scene::parseJson(text, SyncService::kMaxReplyBytes);
  if (!parsed.ok()) {
    scene::Log::warn("SyncService: ", which, " reply is not JSON (", parsed.error,
                     "), nothing applied");
    return std::nullopt;
  }
  // An array or a bare number is valid JSON too, but has no members for the rules to read.
  if (!parsed.value.is(JsonType::Object)) {
    scene::Log::warn("SyncService: ", which, " reply is not a JSON object, nothing applied");
    return std::nullopt;
  }
  return parsed.value;
}

std::string phoneType() {
  // Every platform other than IPHONE is reported as android.
  return GameData::Platform == GameConfig::IPHONE ? "iphone" : "android";
}

void dispatchUpdate(PhoneInterface& bridge, std::string state, int type) {
  bridge.dispatchEvent(PhoneInterface::EVENT_UPDATE_COMPLETE, UpdateEvent(std::move(state), type));
}

// Sends the form; the request is a local of the routine that waits on it, so dropping the
// routine (its bridge died) cancels the request.
std::shared_ptr<scene::WebRequest> post(PhoneInterface& bridge, const scene::WebFormFields& form) {
  return platform::webClient(bridge.world()).post(SyncService::Address(), form);
}

}  // namespace

std::string SyncService::adaptationHost(std::string_view hostStr, std::string_view part) {
  // Takes off one closing slash, so that "host/" with part "80" becomes "host:80". The view is
  // shortened, not the caller's text, and an empty host is tested first because back() needs a
  // character.
  if (!hostStr.empty() && hostStr.back() == '/') hostStr.remove_suffix(1);
  std::string out(hostStr);
  out += ':';
  out += part;
  return out;
}

std::string SyncService::Address() {
  // Put together anew for each post, so a changed host or port takes effect with the next request.
  return adaptationHost(GameData::ServerHost, GameData::SyncServicePort);
}

scene::WebFormFields SyncService::ConfigurationForm() {
  return {
      {"synctype", SYNCTYPE_CONFIG},
      {"appId", std::to_string(GameData::appId)},
      {"phoneType", phoneType()},
      // A debug build always asks for the whole configuration.
      {"ver", std::to_string(GameData::IsDebug ? 0 : GameData::updateVersion)},
  };
}

// Shares its synctype with UploadForm but carries no gems, score or level strings.
scene::WebFormFields SyncService::ProgressForm() {
  return {
      {"synctype", SYNCTYPE_DATA},      {"appId", std::to_string(GameData::appId)},
      {"phoneType", phoneType()},       {"phoneId", GameData::Phone_UUID},
      {"Ratio", GameData::PhoneRatio},  {"PName", GameData::Phone_Name},
      {"Emails", GameData::UserEmails},
  };
}

// Score and level strings come from the caller, while the gem count is read from GameConfig when
// the form is built.
scene::WebFormFields SyncService::UploadForm(int score, const std::string& stardata,
                                             const std::string& scoredata) {
  return {
      {"synctype", SYNCTYPE_DATA},
      {"appId", std::to_string(GameData::appId)},
      {"phoneType", phoneType()},
      {"phoneId", GameData::Phone_UUID},
      {"gems", std::to_string(GameConfig::GEMNUM)},
      {"score", std::to_string(score)},
      {"lStarString", stardata},
      {"lScoreString", scoredata},
      {"Ratio", GameData::PhoneRatio},
      {"PName", GameData::Phone_Name},
      {"Emails", GameData::UserEmails},
  };
}

scene::WebFormFields SyncService::ModeScoreForm(int mode, int score) {
  return {
      {"synctype", SYNCTYPE_MODE_SCORE}, {"appId", std::to_string(GameData::appId)},
      {"phoneType", phoneType()},        {"phoneId", GameData::Phone_UUID},
      {"mode", std::to_string(mode)},    {"score", std::to_string(score)},
      {"Ratio", GameData::PhoneRatio},   {"PName", GameData::Phone_Name},
      {"Emails", GameData::UserEmails},
  };
}

SyncService::Reply SyncService::Collect(const scene::WebRequest& request) {
  Reply reply;
  reply.status = request.status();
  if (!request.ok()) {
    reply.failed = true;
    reply.error = request.error().empty() ? "request not finished" : request.error();
    return reply;
  }
  if (request.bytes().size() > kMaxReplyBytes) {
    reply.failed = true;
    reply.error = "reply of " + std::to_string(request.bytes().size()) + " bytes, more than " +
                  std::to_string(kMaxReplyBytes);
    return reply;
  }
  reply.text = request.text();
  if (reply.text.empty()) reply.failed = true;
  return reply;
}

bool SyncService::Refused(const Reply& reply) {
  return reply.failed && reply.status >= 400 && reply.status < 500 && reply.status != 408 &&
         reply.status != 429;
}

bool SyncService::SaveKeyValue(std::string_view key, std::string_view JsonStr,
                               const scene::JsonValue& data) {
  // Some keys write several preferences (an app identifier and its flags).
  GameData::SaveGroup group;
  for (const KeyRule& rule : kKeyRules) {
    if (rule.key == key) return rule.apply(JsonStr, data);
  }
  // An unknown key counts as handled, so it does not stop a caller that goes through a list of
  // keys.
  return true;
}

void SyncService::ConfigurationReply(PhoneInterface& bridge, const Reply& reply) {
  if (reply.failed) {
    GameData::NetAvailable = 0;
    scene::Log::warn("SyncService: configuration request failed: ",
                     reply.error.empty() ? "empty reply" : reply.error);
    // Only a debug build turns a failed request into an event; otherwise NetAvailable and the log
    // are the only traces of it.
    if (GameData::IsDebug) {
      if (!reply.error.empty()) scene::Log::info("error :", reply.error);
      dispatchUpdate(bridge, "error", 1);
    }
    return;
  }
  GameData::NetAvailable = 1;
  if (GameData::IsDebug) scene::Log::info(reply.text);
  // Everything one reply sets is saved together.
  GameData::SaveGroup group;

  const std::optional<JsonValue> data = parseReply(reply.text, "configuration");
  if (!data) return;
  const std::optional<std::string> state = readString(*data, "state");
  if (!state) return;
  // Applied before the state is looked at, so an error reply can raise the version as well.
  if (!SaveKeyValue("CongfigVersion", reply.text, *data)) return;

  if (*state == "success") {
    const std::optional<int> type = readInt(*data, "type");
    if (!type) return;
    // Another type applies no settings but is still announced as a success below.
    if (*type == 1) {
      for (std::string_view key : kConfigurationKeys) {
        // Only the iosid rule searches the text, so the others get an empty one. The first
        // unreadable key returns from the handler: later keys keep their held values and no event
        // is raised.
        if (!SaveKeyValue(key, key == "iosid" ? std::string_view(reply.text) : "", *data)) return;
      }
    }
    dispatchUpdate(bridge, "success", 1);
  } else if (*state == "error") {
    const std::optional<int> errorType = readInt(*data, "error_type");
    if (!errorType) return;
    dispatchUpdate(bridge, "error", *errorType);
  } else {
    scene::Log::info("SyncService: configuration reply with state \"", *state, "\", no event");
  }
}

void SyncService::ProgressReply(const Reply& reply) {
  if (reply.failed) {
    GameData::NetAvailable = 0;
    scene::Log::warn("SyncService: progress request failed: ",
                     reply.error.empty() ? "empty reply" : reply.error);
    if (GameData::IsDebug) {
      if (reply.error.empty()) {
        scene::Log::info("error============================");
      } else {
        scene::Log::info("error :", reply.error);
      }
    }
    return;
  }
  GameData::NetAvailable = 1;
  if (GameData::IsDebug) scene::Log::info(reply.text);
  // The restored high score and level strings are saved together.
  GameData::SaveGroup group;

  const std::optional<JsonValue> data = parseReply(reply.text, "progress");
  if (!data) return;
  const std::optional<std::string> state = readString(*data, "state");
  if (!state) return;
  // Any readable answer activates the device, whatever its state.
  if (!SaveKeyValue("iosid", reply.text, *data)) return;
  // The real text is needed here, because the rule searches it for Gems.
  if (!SaveKeyValue("activate", reply.text, *data)) return;

  if (*state != "success") return;
  const std::optional<int> type = readInt(*data, "type");
  // Progress is restored from type 2 only; the activation above has already taken place by then.
  if (!type || *type != 2) return;
  // The order matters on failure: an unreadable score also keeps both level strings from being
  // applied, while a score that is merely ignored does not.
  for (std::string_view key : {"score", "LevelScoreString", "LevelStarString"}) {
    if (!SaveKeyValue(key, "", *data)) return;
  }
}

void SyncService::UploadReply(const Reply& reply) {
  if (Refused(reply)) {
    // Sending the same progress again would be refused again: say so once, send no more.
    if (!GameData::UploadsRefused)
      scene::Log::warn("SyncService: the sync service refuses this game's progress (", reply.error,
                       "); no more uploads in this run");
    GameData::UploadsRefused = true;
    return;
  }
  if (reply.failed) {
    // The next upload carries everything again.
    scene::Log::info("SyncService: upload dropped: ",
                     reply.error.empty() ? "empty reply" : reply.error);
    return;
  }
  const std::optional<JsonValue> data = parseReply(reply.text, "upload");
  if (!data) return;
  const std::optional<std::string> state = readString(*data, "state");
  if (!state) return;
  if (GameData::IsDebug) scene::Log::info(reply.text);
  SaveKeyValue("iosid", reply.text, *data);
}

// The bridge is held by reference across the wait. That holds because PhoneInterface::startSync
// makes the bridge the routine's owner, so the routine does not outlive it.
scene::Routine SyncService::GET_UPDATE(PhoneInterface& bridge) {
  std::shared_ptr<scene::WebRequest> request = post(bridge, ConfigurationForm());
  // The condition holds its own share of the request, so the object it polls stays alive for as
  // long as the wait does.
  scene::WaitUntil finished{[request] { return request->done(); }};
  co_await finished;
  ConfigurationReply(bridge, Collect(*request));
}

scene::Routine SyncService::GET(PhoneInterface& bridge) {
  std::shared_ptr<scene::WebRequest> request = post(bridge, ProgressForm());
  scene::WaitUntil finished{[request] { return request->done(); }};
  co_await finished;
  // Unlike GET_UPDATE, the handler gets no bridge: restored progress goes into GameData without an
  // event.
  ProgressReply(Collect(*request));
}

scene::Routine SyncService::PostLeveStarAndScore(PhoneInterface& bridge, int score,
                                                 std::string stardata, std::string scoredata) {
  if (GameData::UploadsRefused) {
    scene::Log::debug("SyncService: upload not sent, the service refused this run's progress");
    co_return;
  }
  std::shared_ptr<scene::WebRequest> request = post(bridge, UploadForm(score, stardata, scoredata));
  scene::WaitUntil finished{[request] { return request->done(); }};
  co_await finished;
  UploadReply(Collect(*request));
}

scene::Routine SyncService::PostModeScore(PhoneInterface& bridge, int mode, int score) {
  if (GameData::UploadsRefused || GameData::ModeUploadsRefused) {
    scene::Log::debug("SyncService: mode ", mode, " best not sent, the service refused it");
    co_return;
  }
  std::shared_ptr<scene::WebRequest> request = post(bridge, ModeScoreForm(mode, score));
  scene::WaitUntil finished{[request] { return request->done(); }};
  co_await finished;
  ModeScoreReply(Collect(*request));
}

void SyncService::ModeScoreReply(const Reply& reply) {
  // A service that does not take a mode's best must not cost the level progress its uploads.
  if (Refused(reply)) {
    if (!GameData::ModeUploadsRefused)
      scene::Log::warn("SyncService: the sync service does not take the modes' best scores (",
                       reply.error, "); not sent again in this run");
    GameData::ModeUploadsRefused = true;
    return;
  }
  if (reply.failed) {
    scene::Log::info("SyncService: mode best dropped: ",
                     reply.error.empty() ? "empty reply" : reply.error);
    return;
  }
  const std::optional<JsonValue> data = parseReply(reply.text, "mode best");
  if (!data) return;
  if (!readString(*data, "state")) return;
  SaveKeyValue("iosid", reply.text, *data);
}
