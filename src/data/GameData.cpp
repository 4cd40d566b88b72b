#include "data/GameData.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "board/GameConfig.h"
#include "board/GameMode.h"
#include "data/publicMethods.h"
#include "levels/LevelConfig.h"
#include "platform/PhoneInterface.h"
#include "scene/core/Random.h"
#include "scene/core/Split.h"
#include "scene/formats/Json.h"
#include "scene/storage/Prefs.h"
#include "scene/system/Log.h"

namespace {

scene::PreferenceStore* g_prefs = nullptr;
scene::Random* g_random = nullptr;
int g_screenWidth = 0;
int g_screenHeight = 0;

scene::MemoryPreferences& fallbackPrefs() {
  static scene::MemoryPreferences store;
  return store;
}
scene::Random& fallbackRandom() {
  static scene::Random random;
  return random;
}
bool& warnedNoStore() {
  static bool warned = false;
  return warned;
}
// Nesting depth of the live SaveGroups; only the destructor that brings it back to zero reports
// store trouble.
int g_saveGroups = 0;

// A whole number from 0 to 9.
int drawTenth() {
  scene::Random& r = g_random ? *g_random : fallbackRandom();
  return r.range(0, 10);
}

// Longer strings than this are refused: no catalogue comes near it, and a reply must not be
// able to make the lists arbitrarily large.
constexpr std::size_t kMaxLevelPieces = 10000;
// Applied by loadLevelString only; GetUnlockLevel also accepts shorter strings.
constexpr std::size_t kMinLevelPieces = 6;

enum class LevelStringFault { None, Short, NotDecimal, TooLong };

struct LevelPieces {
  std::vector<int> values;
  LevelStringFault fault = LevelStringFault::None;
};

// Stops at the first piece that does not parse, so values may be partly filled when fault is set;
// callers must test fault before using it. The piece count is tested first, so an overlong string
// is refused without parsing.
LevelPieces splitLevelString(std::string_view text) {
  LevelPieces out;
  const std::vector<std::string_view> pieces = scene::splitOn(text, '|');
  if (pieces.size() > kMaxLevelPieces) {
    out.fault = LevelStringFault::TooLong;
    return out;
  }
  for (const std::string_view piece : pieces) {
    const std::optional<std::int32_t> v = scene::parseDecimalInt(piece);
    if (!v) {
      out.fault = LevelStringFault::NotDecimal;
      return out;
    }
    out.values.push_back(*v);
  }
  return out;
}

std::vector<int>* levelList(std::string_view type) {
  if (type == "star") return &GameData::levelStarAry;
  if (type == "score") return &GameData::levelScoreAry;
  return nullptr;
}

// Reads a level string into the star or score list; a rejected string leaves the list.
LevelStringFault loadLevelString(std::optional<std::string_view> str, std::vector<int>& list) {
  // A null string counts as a fault, so LoadGameData may dereference its data once the result is
  // None.
  if (!str) return LevelStringFault::NotDecimal;
  LevelPieces parsed = splitLevelString(*str);
  if (parsed.fault == LevelStringFault::None && parsed.values.size() < kMinLevelPieces) {
    parsed.fault = LevelStringFault::Short;
  }
  if (parsed.fault != LevelStringFault::None) return parsed.fault;
  const std::size_t minimum = static_cast<std::size_t>(std::max(0, LevelConfig::min_level));
  // The list is replaced as a whole, after all checks have passed, and has at least min_level
  // entries. Levels the string does not reach become 0.
  list.assign(std::max(minimum, parsed.values.size()), 0);
  for (std::size_t i = 0; i < parsed.values.size(); ++i) {
    list[i] = parsed.values[i];
    // The last positive entry decides: "3|2|0|0|0|0" ends with index 1, so level 2 is the last one
    // played and level 3 is unlocked. With no positive entry unlock_level keeps its earlier value.
    // Star and score strings both write it, so the one loaded later wins if it has a positive
    // entry.
    if (parsed.values[i] > 0) LevelConfig::unlock_level = static_cast<int>(i) + 2;
  }
  return LevelStringFault::None;
}

// Element `index` of a per-mode list, or null (logged) when there is none.
template <class List>
auto modeSlot(List& list, int index, const char* what) -> decltype(&list[0]) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    scene::Log::warn(what, "===no mode===", index);
    return nullptr;
  }
  return &list[static_cast<std::size_t>(index)];
}

// Separate from modeSlot because std::vector<bool> packs its elements and cannot give a plain
// pointer to one.
void setModeFlag(std::vector<bool>& list, int index, bool value, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    scene::Log::warn(what, "===no mode===", index);
    return;
  }
  list[static_cast<std::size_t>(index)] = value;
}

std::string highScoreKey(int index) {
  return "HIGHSCORES_" + std::to_string(index);
}

// Only grows a list, adding zeros for levels new to the catalogue. An empty list, meaning nothing
// is loaded yet, stays empty.
void padList(std::vector<int>& list) {
  if (list.empty()) return;
  const std::size_t total = static_cast<std::size_t>(std::max(0, LevelConfig::total_level));
  if (list.size() < total) list.resize(total, 0);
}

// The bridge when the platform is one the game knows; every call goes through its operations,
// which the Android and iOS bridges override and the base leaves empty.
PhoneInterface* bridge() {
  if (GameData::Platform != GameConfig::ANDROID && GameData::Platform != GameConfig::IPHONE) {
    return nullptr;
  }
  return GameData::GameInterface.live() ? GameData::GameInterface.get() : nullptr;
}

std::string withFinalSlash(std::string url) {
  if (url.empty() || url.back() != '/') url.push_back('/');
  return url;
}

}  // namespace

// ---- services ----

void GameData::SetPreferenceStore(scene::PreferenceStore* store) {
  g_prefs = store;
}

scene::PreferenceStore& GameData::Prefs() {
  if (g_prefs) return *g_prefs;
  if (!warnedNoStore()) {
    scene::Log::warn("GameData===no preference store set, progress lives in memory only");
    warnedNoStore() = true;
  }
  return fallbackPrefs();
}

void GameData::SetRandom(scene::Random* random) {
  g_random = random;
}

// Only stored here; InitGameData copies the size, so a call after it changes nothing until it runs
// again.
void GameData::SetScreenPixels(int width, int height) {
  g_screenWidth = width;
  g_screenHeight = height;
}

// Call it before InitAry and InitGameData, which test IsDebug as they run; the second empties the
// preference store when it is set.
void GameData::SetDebug(bool on) {
  IsDebug = on;
  scene::Log::setDebug(on);
}

void GameData::SetServerHost(std::string url) {
  ServerHost = withFinalSlash(std::move(url));
}

void GameData::SetContentHost(std::string url) {
  TxtServiceHost = withFinalSlash(std::move(url));
  ImageServiceHost = TxtServiceHost;
}

// ---- preference access ----

int GameData::ReadIntPrefs(std::string_view key, int defaultValue) {
  // Absent, zero and negative values look the same to the caller: a stored InterAd_rate of 0 reads
  // back as the default 5. Code that must tell them apart has to use Prefs() directly.
  const int value = Prefs().getInt(key, 0);
  return value > 0 ? value : defaultValue;
}

void GameData::SaveIntPrefs(std::string_view Key, int Value) {
  // Inside a caller's group this one leaves the depth above zero, so no message to the player
  // comes between related writes.
  SaveGroup group;
  Prefs().setInt(Key, Value);
}

std::string GameData::ReadStringPrefs(std::string_view key, std::string_view defaultValue) {
  std::string value = Prefs().getString(key, "");
  return value.empty() ? std::string(defaultValue) : value;
}

void GameData::SaveStringPrefs(std::string_view Key, std::string_view Value) {
  SaveGroup group;
  Prefs().setString(Key, Value);
}

GameData::SaveGroup::SaveGroup() : batch_(Prefs()) {
  ++g_saveGroups;
}

GameData::SaveGroup::~SaveGroup() {
  // The batch is ended by hand because a member's destructor runs only after this body, which
  // would be too late for TellPlayerAboutStore to see trouble from this very save.
  batch_.end();
  if (--g_saveGroups == 0) TellPlayerAboutStore();
}

void GameData::TellPlayerAboutStore() {
  // Tested before takeNotice, so a notice is not taken from the store while there is no window to
  // show it in.
  if (!bridge()) return;
  std::optional<scene::StoreNotice> notice = Prefs().takeNotice();
  if (!notice) return;
  scene::Log::warn("GameData===told the player===", notice->title, "===", notice->text);
  ShowWindows(notice->title, notice->text);
}

// ---- start-up ----

void GameData::InitAry() {
  if (IsDebug) NetAvailable = 1;
  // Holds one entry whatever LeaderNum is, and getHighScore needs an entry here as well as in
  // HIGHSCORE. A further mode therefore needs its type added here.
  HighscoreType = {0};
  const std::size_t modes = static_cast<std::size_t>(std::max(0, LeaderNum));
  HIGHSCORE.assign(modes, 0);
  SubmitHighScore.assign(modes, 0);
  CanSubmitToServer.assign(modes, false);
  leaderboardID = {"com.trelMobile.OrbelleApp.Leader"};
}

void GameData::InitGameData() {
  ScreenWidth = g_screenWidth;
  ScreeHeight = g_screenHeight;
  // Built from the reported size, before the fallback below, so an unknown screen gives "0x0".
  PhoneRatio = std::to_string(g_screenWidth) + "x" + std::to_string(g_screenHeight);
  // One missing dimension replaces both, which keeps width and height a matching pair.
  if (ScreenWidth == 0 || ScreeHeight == 0) {
    ScreenWidth = 480;
    ScreeHeight = 800;
  }

  // Must come before the first read, so that a debug run starts from the defaults below.
  if (IsDebug) {
    SaveGroup group;
    Prefs().deleteAll();
  }

  local_config_version = ReadIntPrefs("local_config_version", 0);
  web_config_version = ReadIntPrefs("web_config_version", 1);
  activate_bool = ReadIntPrefs("activate", 0);

  // Draws 5 to 9 give 3 and draws 0 to 4 give 2, five values each.
  GameConfig::SignInGemNum = drawTenth() > 4 ? 3 : 2;

  earn_gem = ReadIntPrefs("earn_gem", 0);
  if (IsDebug) earn_gem = 1;

  InterAd_rate = ReadIntPrefs("InterAd_rate", 5);
  showhelp = ReadIntPrefs("showhelp", 0);

  GameConfig::GemsNum = ReadIntPrefs("GemNum", 0);

  // A name or address already set in this run wins over the stored one.
  if (Phone_Name.empty()) Phone_Name = ReadStringPrefs("PhoneName", "");
  if (UserEmails.empty()) UserEmails = ReadStringPrefs("UserEmails", "");

  updateVersion = ReadIntPrefs("updateVersion", 0);
  update_time_cha = ReadIntPrefs("updateTimeCha", 1);
  Rated = ReadIntPrefs("Rated", 0);
  InAdShow = ReadIntPrefs("InAdShow", 0);
  IAd_Show = ReadIntPrefs("IAdShow", 0);
  IAd_Unit = ReadStringPrefs("IAdUnit", "");
  RateAppId = ReadStringPrefs("RateAppId", "");
  tujian_icon = ReadStringPrefs("tujian_icon", "");
  tujian_appId = ReadStringPrefs("tujian_appId", "");
  flowtujian_icon = ReadStringPrefs("flowtujian_icon", "");
  flowtui_appleId = ReadStringPrefs("flowtui_appleId", "");
  tuijian_Rate = ReadIntPrefs("tuijian_Rate", 0);

  InitHintAry(ReadStringPrefs("HintString", ""));

  // A rejected stored string leaves the held list; nothing is held yet, so that is all zeros.
  const std::size_t minimum = static_cast<std::size_t>(std::max(0, LevelConfig::min_level));
  if (levelStarAry.empty()) levelStarAry.assign(minimum, 0);
  if (levelScoreAry.empty()) levelScoreAry.assign(minimum, 0);
  InitLevelAry(ReadStringPrefs("levelStarString", ""), "star");
  InitLevelAry(ReadStringPrefs("levelScoreString", ""), "score");

  // Has to follow both level strings, since loading them is what sets unlock_level.
  ApplyUnlockRule();
  TellPlayerAboutStore();

  if (check_sign) CheckSignIn();

  // The answer arrives later through the bridge's network callback.
  if (Platform == GameConfig::ANDROID) {
    if (PhoneInterface* b = bridge()) b->GetNetWorkState();
  }

  // A device the sync service has answered before asks for the configuration instead.
  if (activate_bool != 0) return;

  if (PhoneInterface* b = bridge()) {
    if (Platform == GameConfig::ANDROID) b->ReadLoaclData();  // the Android side's copy
    b->RequestGameData();                                     // the sync service's copy
  }
  needUpdateOnline = false;
}

// An unlock_level of -1 means that no level has been unlocked yet, so play starts at level 1 with
// no level before it. Otherwise the current level moves to the newest unlocked one.
void GameData::ApplyUnlockRule() {
  if (LevelConfig::unlock_level == -1) {
    LevelConfig::unlock_level = 1;
    LevelConfig::current_level = 1;
    LevelConfig::before_level = -1;
  } else {
    LevelConfig::current_level = LevelConfig::unlock_level;
  }
}

// ---- level strings ----

void GameData::InitLevelAry(std::optional<std::string_view> str, std::string_view type) {
  // Saves nothing, drops the fault and leaves current_level alone; the caller runs ApplyUnlockRule
  // when its strings are loaded. An unknown type is ignored.
  std::vector<int>* list = levelList(type);
  if (!list) return;
  loadLevelString(str, *list);
}

void GameData::LoadGameData(int /*index*/, std::string_view Type,
                            std::optional<std::string_view> Data) {
  if (std::vector<int>* list = levelList(Type)) {
    const LevelStringFault fault = loadLevelString(Data, *list);
    if (fault == LevelStringFault::None) {
      // Only an accepted string is stored, exactly as received, so a rejected one leaves both the
      // list and the saved copy as they were.
      SaveStringPrefs(Type == "star" ? "levelStarString" : "levelScoreString", *Data);
    } else if (fault == LevelStringFault::Short) {
      scene::Log::warn("LoadGameData=", Type, "=Format eror");
    } else {
      scene::Log::warn("LoadGameData=", Type, "=not a level string");
    }
  }
  // Runs for rejected strings and unknown types too, so any call moves current_level to the
  // unlocked level.
  ApplyUnlockRule();
}

int GameData::GetUnlockLevel(std::optional<std::string_view> Data) {
  if (!Data) return -1;
  const LevelPieces parsed = splitLevelString(*Data);
  if (parsed.fault != LevelStringFault::None) return -1;
  // Searches from the end without changing any state: "1|0|2|0" stops at index 2 and gives 4. The
  // decrement inside the test lets the unsigned index finish at 0 without wrapping. No positive
  // entry gives -1, as a rejected string does.
  for (std::size_t i = parsed.values.size(); i-- > 0;) {
    if (parsed.values[i] > 0) return static_cast<int>(i) + 2;
  }
  return -1;
}

std::string GameData::LevelString(const std::vector<int>& list) {
  std::size_t count = static_cast<std::size_t>(std::max(0, LevelConfig::total_level));
  if (count == 0) {
    // Before the catalogue is read a level string would come out empty and wipe the saved
    // progress; write what is held instead.
    scene::Log::warn("LevelString===catalogue not read, writing ", list.size(), " levels");
    count = list.size();
  }
  std::string out;
  // With total_level 4 the list {3, 1} gives "3|1|0|0"; entries beyond total_level are left out.
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) out.push_back('|');
    out += std::to_string(k < list.size() ? list[k] : 0);
  }
  return out;
}

void GameData::ReInitLevelStarAry() {
  padList(levelStarAry);
}

void GameData::ReInitLevelScoreAry() {
  padList(levelScoreAry);
}

int GameData::getScoreOflevel(int lev) {
  if (lev < 1 || static_cast<std::size_t>(lev) > levelScoreAry.size()) {
    scene::Log::warn("getScoreOflevel===no level===", lev);
    return 0;
  }
  return levelScoreAry[static_cast<std::size_t>(lev - 1)];
}

// ---- progress and high scores ----

void GameData::SaveLeveStarAndScore(int lev, int strNum, int sco) {
  if (IsDebug) scene::Log::info("SaveLeveStarAndScore==", lev, "==", strNum, "==", sco);
  if (lev < 1 || static_cast<std::size_t>(lev) > levelScoreAry.size() ||
      static_cast<std::size_t>(lev) > levelStarAry.size()) {
    scene::Log::warn("SaveLeveStarAndScore===no level===", lev);
    return;
  }
  const std::size_t i = static_cast<std::size_t>(lev - 1);
  const int m = levelMode_Index;
  // Score, high score and stars of one result: a crash must not keep some without the others.
  SaveGroup group;

  // Stars and score are judged separately, so a better score with fewer stars is still kept. A
  // stored 0 counts as unplayed and is written even when the new score is 0.
  if (levelScoreAry[i] < sco || levelScoreAry[i] == 0) {
    levelScoreAry[i] = sco;
    SaveStringPrefs("levelScoreString", LevelString(levelScoreAry));
    // Must follow the list update, because getHighScore may add up levelScoreAry.
    saveHighSore(m, true);
    setModeFlag(CanSubmitToServer, m, true, "SaveLeveStarAndScore");
    ++SaveTims;
    // SaveDataToServer sets SaveTims back to 0, so the next upload waits for five more score
    // saves.
    if (SaveTims == 5) SaveDataToServer();
  }

  // Stars that are no better end the work here, while a stored 0 goes on so that a first result
  // can unlock the next level. The group still closes on this return.
  if (levelStarAry[i] >= strNum && levelStarAry[i] != 0) return;

  setModeFlag(CanSubmitToServer, m, true, "SaveLeveStarAndScore");
  // With level 5 as the newest unlocked, finishing 5 unlocks 6, while replaying 3 changes only its
  // own stars.
  if (lev >= LevelConfig::unlock_level) {
    LevelConfig::unlock_level = lev + 1;
    LevelConfig::current_level = lev + 1;
    LevelConfig::before_level = lev;
  }
  levelStarAry[i] = strNum;
  SaveStringPrefs("levelStarString", LevelString(levelStarAry));
}

// Type 0 derives the value from the level scores, other types read it from the store. HIGHSCORE
// keeps the largest value seen, so the result does not fall when the sum does, and a rise is saved
// at once.
int GameData::getHighScore(int index) {
  const int* type = modeSlot(HighscoreType, index, "getHighScore");
  int* best = modeSlot(HIGHSCORE, index, "getHighScore");
  if (!type || !best) return 0;
  int value = 0;
  if (*type != 0) {
    value = Prefs().getInt(highScoreKey(index), 0);
  } else {
    const std::size_t count = std::min(
        levelScoreAry.size(), static_cast<std::size_t>(std::max(0, LevelConfig::total_level)));
    // Added up in 64 bits and clamped afterwards, because the total of many int scores can exceed
    // an int.
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < count; ++k) sum += levelScoreAry[k];
    value = static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
  }
  if (*best < value) {
    *best = value;
    SaveIntPrefs(highScoreKey(index), value);
  }
  return *best;
}

void GameData::saveHighSore(int index, bool submit) {
  SaveIntPrefs(highScoreKey(index), getHighScore(index));
  if (!submit) return;
  if (PhoneInterface* b = bridge()) b->SubmitScoreAuto(index);
}

void GameData::SaveDataToServer() {
  scene::Log::info("============================SaveDataToServer===");
  SaveGroup group;
  setModeFlag(CanSubmitToServer, levelMode_Index, false, "SaveDataToServer");
  SaveTims = 0;
  const std::string star = LevelString(levelStarAry);
  const std::string score = LevelString(levelScoreAry);
  const int high = getHighScore(levelMode_Index);
  if (PhoneInterface* b = bridge()) {
    b->SaveLeveStarAndScore(high, star, score);
  } else {
    scene::Log::warn("SaveDataToServer===no bridge, nothing sent");
  }
}

void GameData::InitModes() {
  const std::size_t want = static_cast<std::size_t>(gamemode::kModeCount);
  if (HighscoreType.size() >= want) return;
  // Mode 0 is the level game as InitAry made it; every later mode keeps a best of its own.
  HighscoreType.resize(want, 1);
  HIGHSCORE.resize(want, 0);
  SubmitHighScore.resize(want, 0);
  CanSubmitToServer.resize(want, false);
  for (std::size_t m = leaderboardID.size(); m < want; ++m)
    leaderboardID.push_back("com.trelMobile.OrbelleApp.Leader." +
                            std::string(gamemode::name(static_cast<GameMode>(m))));
  LeaderNum = static_cast<int>(want);
}

bool GameData::SaveModeScore(int index, int score) {
  const int* type = modeSlot(HighscoreType, index, "SaveModeScore");
  int* best = modeSlot(HIGHSCORE, index, "SaveModeScore");
  if (!type || !best) return false;
  if (*type == 0) {
    scene::Log::warn("SaveModeScore===mode ", index, " has no best of its own");
    return false;
  }
  if (score <= getHighScore(index)) return false;
  SaveGroup group;
  *best = score;
  SaveIntPrefs(highScoreKey(index), score);
  setModeFlag(CanSubmitToServer, index, true, "SaveModeScore");
  scene::Log::info("SaveModeScore===mode ", index, " best ", score);
  return true;
}

void GameData::SaveModeScoresToServer() {
  for (std::size_t m = 0; m < CanSubmitToServer.size() && m < HighscoreType.size(); ++m) {
    const int index = static_cast<int>(m);
    if (HighscoreType[m] == 0 || !CanSubmitToServer[m]) continue;
    PhoneInterface* b = bridge();
    if (!b) {
      // Kept marked: the next upload carries it.
      scene::Log::warn("SaveModeScoresToServer===no bridge, mode ", index, " not sent");
      continue;
    }
    CanSubmitToServer[m] = false;
    b->SaveModeScore(index, getHighScore(index));
  }
}

// GemChange is only ever raised here; passing false does not clear an earlier true.
void GameData::SaveGemNum(bool change) {
  if (!GameConfig::GemChange) GameConfig::GemChange = change;
  SaveIntPrefs("GemNum", GameConfig::GemsNum);
}

void GameData::CheckSignIn() {
  const int last = std::max(0, Prefs().getInt("LastTimes", 0));
  const int now = publicMethods::GetTimes();
  // With DayTimes at 40000 and a last time of 100000, 139999 changes nothing and 140000 clears
  // LogSign and stores the new time. The subtraction is done in 64 bits so it cannot overflow, and
  // a clock set back gives a negative difference, which changes nothing.
  if (static_cast<std::int64_t>(now) - last >= DayTimes) {
    SaveIntPrefs("LastTimes", now);
    LogSign = false;
  }
}

void GameData::InitHintAry(std::optional<std::string_view> HintTmp) {
  // Each hint starts at 2, and a piece that does not parse leaves that 2 in place.
  HintArr.assign(static_cast<std::size_t>(std::max(0, cmaxHint)), 2);
  if (!HintTmp) return;
  const std::vector<std::string_view> pieces = scene::splitOn(*HintTmp, '|');
  // The string needs more than cmaxLevel pieces to count. With cmaxLevel and cmaxHint both 1,
  // "4|7" sets HintArr[0] to 4, and a single "4" is ignored.
  if (static_cast<std::int64_t>(pieces.size()) <= cmaxLevel) return;
  for (std::size_t i = 0; i < HintArr.size() && i < pieces.size(); ++i) {
    if (const std::optional<std::int32_t> v = scene::parseDecimalInt(pieces[i])) {
      HintArr[i] = *v;
    } else {
      scene::Log::warn("InitHintAry===not a number===", i);
    }
  }
}

// ---- platform facade ----

void GameData::ShowLeaderBoard() {
  if (PhoneInterface* b = bridge()) b->ShowLeaderBoard();
}

void GameData::ShowMoreGame() {
  if (IsDebug) scene::Log::info("ShowMoreGame");
  if (PhoneInterface* b = bridge()) b->ShowMoreGame();
}

void GameData::ShowInterstitial() {
  PhoneInterface* b = bridge();
  if (!b) return;
  // iOS passes on only a share of the requests.
  if (Platform == GameConfig::IPHONE && drawTenth() >= InterAd_rate) return;
  b->ShowInterstitial();
}

void GameData::TostMessage(const std::string& Msg) {
  // iOS has no toast.
  if (Platform != GameConfig::ANDROID) return;
  if (PhoneInterface* b = bridge()) b->TostMessage(Msg);
}

void GameData::ShowWindows(const std::string& title, const std::string& content) {
  if (PhoneInterface* b = bridge()) b->ShowWindows(title, content);
}

// ---- tests ----

void GameData::ResetForTests() {
// Expands the field list from the header, so a field added there is reset without an edit here.
// GameInterface and the file's own variables are not in that list and are reset one by one.
#define ORBELLE_GAMEDATA_RESET(type, name, start) name = start;
  ORBELLE_GAMEDATA_FIELDS(ORBELLE_GAMEDATA_RESET)
#undef ORBELLE_GAMEDATA_RESET
  GameInterface.reset();
  g_prefs = nullptr;
  g_random = nullptr;
  // A new generator replaces the used one, so draws made by one test do not shift those of the
  // next.
  fallbackRandom() = scene::Random();
  g_screenWidth = 0;
  g_screenHeight = 0;
  fallbackPrefs().deleteAll();
  warnedNoStore() = false;
  // No SaveGroup may be alive across this call: its destructor would take the count to -1 and
  // later groups would miss the zero that triggers the report.
  g_saveGroups = 0;
}
