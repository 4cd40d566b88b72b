#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/core/Object.h"
#include "scene/storage/Prefs.h"

namespace scene {
class Random;
}  // namespace scene

class PhoneInterface;

// Every settable global of the game with its start value, as (type, name, start value). The
// class below declares them as public statics; ResetForTests puts them back from this same list.
// clang-format off
#define ORBELLE_GAMEDATA_FIELDS(X)                                                   \
  /* platform and run state */                                                       \
  X(int, Platform, 2)                                                                \
  X(bool, IsDebug, false)                                                            \
  X(bool, Init, false)                                                               \
  X(int, NetAvailable, 0)                                                            \
  X(bool, music, true)                                                               \
  X(bool, sound, true)                                                               \
  X(bool, needUpdateOnline, true)                                                    \
  /* the sync service refused an upload as such (a 4xx answer): no more this run */ \
  X(bool, UploadsRefused, false)                                                     \
  /* the service refused a mode's best: no more of those this run, level progress goes on */ \
  X(bool, ModeUploadsRefused, false)                                                 \
  /* high-score modes: parallel lists indexed by mode; the game has mode 0 only */   \
  X(int, levelMode_Index, 0)                                                         \
  X(int, LeaderNum, 1)                                                               \
  X(std::vector<int>, HighscoreType, {0})                                            \
  X(std::vector<int>, HIGHSCORE, {0})                                                \
  X(std::vector<int>, SubmitHighScore, {0})                                          \
  X(std::vector<bool>, CanSubmitToServer, {false})                                   \
  X(std::vector<std::string>, leaderboardID, {"com.trelMobile.OrbelleApp.Leader"})   \
  /* progress; the lists are empty until start-up loads them */                      \
  X(std::vector<int>, levelStarAry, {})                                              \
  X(std::vector<int>, levelScoreAry, {})                                             \
  X(int, SaveTims, 0)                                                                \
  X(std::vector<int>, HintArr, {})                                                   \
  X(int, cmaxHint, 1)                                                                \
  X(int, cmaxLevel, 1)                                                               \
  /* device identity sent to the sync service */                                     \
  X(int, ScreenWidth, 480)                                                           \
  X(int, ScreeHeight, 800)                                                           \
  X(std::string, PhoneRatio, "")                                                     \
  X(std::string, Phone_UUID, "")                                                     \
  X(std::string, Phone_Name, "")                                                     \
  X(std::string, UserEmails, "")                                                     \
  X(int, appId, 27)                                                                  \
  /* service hosts (base URLs ending in "/") and folders under them */               \
  X(std::string, ServerHost, "http://127.0.0.1/")                                    \
  /* the sync service listens on this port of the ServerHost host */                 \
  X(std::string, SyncServicePort, "7538")                                            \
  X(std::string, TxtServiceHost, "http://127.0.0.1:7539/")                           \
  X(std::string, ImageServiceHost, "http://127.0.0.1:7539/")                         \
  X(std::string, ConfigFilePath, "GameConfig/Vantacrest/")                           \
  X(std::string, ImagesFilePath, "GameImages/Vantacrest/")                           \
  X(std::string, image_Path, "images/icon/")                                         \
  X(std::string, config_json_name, "levels.txt")                                     \
  /* remote settings, kept in the preference store */                                \
  X(int, local_config_version, 0)                                                    \
  X(int, web_config_version, 1)                                                      \
  X(int, updateVersion, 0)                                                           \
  X(int, update_time_cha, 1)                                                         \
  X(int, InAdShow, 0)                                                                \
  X(int, IAd_Show, 0)                                                                \
  X(std::string, IAd_Unit, "")                                                       \
  X(int, tuijian_Rate, 0)                                                            \
  X(std::string, tujian_icon, "")                                                    \
  X(std::string, tujian_appId, "")                                                   \
  X(std::string, flowtujian_icon, "")                                                \
  X(std::string, flowtui_appleId, "")                                                \
  X(std::string, RateAppId, "")                                                      \
  X(int, activate_bool, 0)                                                           \
  /* prompts, ads and sign-in */                                                     \
  X(int, InterAd_rate, 5)                                                            \
  X(int, Rated, 0)                                                                   \
  X(int, showhelp, 0)                                                                \
  X(int, earn_gem, 0)                                                                \
  X(bool, check_sign, true)                                                          \
  X(bool, LogSign, true)                                                             \
  X(int, DayTimes, 40000)                                                            \
  /* kept for completeness; nothing depends on them */                               \
  X(float, Step, 10.0f)                                                              \
  X(float, GameVersion, 1.01f)                                                       \
  X(bool, ShowMainAd, false)                                                         \
  X(bool, AdaptionMain, false)                                                       \
  X(int, scoreMode_Index, 0)                                                         \
  X(int, EarnTimes, 20000)                                                           \
  X(bool, canRequest, true)                                                          \
  X(int, update_time, 0)                                                             \
  X(bool, updateData, false)                                                         \
  X(std::string, IAd_InterId, "")
// clang-format on

// Global settings and saved progress. Every part of the game reads and writes these fields
// directly; the preference store is the only place progress survives a restart.
//
// Level star and score strings: one decimal integer per level joined by "|", level 1 first.
class GameData {
 public:
#define ORBELLE_GAMEDATA_DECLARE(type, name, start) static inline type name = start;
  ORBELLE_GAMEDATA_FIELDS(ORBELLE_GAMEDATA_DECLARE)
#undef ORBELLE_GAMEDATA_DECLARE

  // The platform bridge; set by the application controller.
  static inline scene::Ref<PhoneInterface> GameInterface;

  // Services, set at start-up by the host (tests set their own). Not owned; they must outlive
  // their use. Without a store a private in-memory one is used (logged once).
  static void SetPreferenceStore(scene::PreferenceStore* store);
  static scene::PreferenceStore& Prefs();
  // The engine's random source; a private seeded one when none is set.
  static void SetRandom(scene::Random* random);
  // What the screen reports, in pixels, read by InitGameData.
  static void SetScreenPixels(int width, int height);

  // Sets IsDebug and the log's debug level together.
  static void SetDebug(bool on);
  // Host overrides; a missing final "/" is added.
  static void SetServerHost(std::string url);
  static void SetContentHost(std::string url);

  // Start-up, in this order.
  static void InitAry();
  static void InitGameData();

  // Progress and high scores. Level numbers count from 1; numbers outside the lists are logged
  // and skipped.
  static void SaveLeveStarAndScore(int lev, int strNum, int sco);
  static int getScoreOflevel(int lev);
  static void ReInitLevelStarAry();
  static void ReInitLevelScoreAry();
  static void InitLevelAry(std::optional<std::string_view> str, std::string_view type);
  static void LoadGameData(int index, std::string_view Type, std::optional<std::string_view> Data);
  static int GetUnlockLevel(std::optional<std::string_view> Data);
  static int getHighScore(int index);
  static void saveHighSore(int index, bool submit);
  static void SaveDataToServer();

  // The modes beside the level game (timed, endless): one more entry in each mode list, each
  // with a best of its own (HighscoreType 1, its "HIGHSCORES_" key). The controller calls it
  // after InitAry; it does nothing where the lists have them already.
  static void InitModes();
  // A finished game of a mode with a best of its own: a higher score becomes the mode's best,
  // stored under its key and marked for upload. True when it did; mode 0 (the levels' total)
  // and unknown modes are logged and left.
  static bool SaveModeScore(int index, int score);
  // Sends the best of every mode marked since its last upload to the sync service.
  static void SaveModeScoresToServer();
  static void SaveGemNum(bool change);
  static void CheckSignIn();
  static void InitHintAry(std::optional<std::string_view> HintTmp);
  // The level star or score string of a list: total_level entries.
  static std::string LevelString(const std::vector<int>& list);

  // Preference access: reads give the default for a value <= 0 or an empty string.
  static int ReadIntPrefs(std::string_view key, int defaultValue);
  static void SaveIntPrefs(std::string_view Key, int Value);
  static std::string ReadStringPrefs(std::string_view key, std::string_view defaultValue);
  static void SaveStringPrefs(std::string_view Key, std::string_view Value);

  // The writes made while a group lives are saved together, so a crash keeps all or none of
  // them. When the outermost group ends the player hears of any store trouble.
  class SaveGroup {
   public:
    SaveGroup();
    ~SaveGroup();
    SaveGroup(const SaveGroup&) = delete;
    SaveGroup& operator=(const SaveGroup&) = delete;

   private:
    scene::PreferenceStore::Batch batch_;
  };
  // Shows what the store has to say (why progress cannot be saved, where a set-aside save is)
  // in the host's message window. Without a bridge it waits for a later call.
  static void TellPlayerAboutStore();

  // Platform facade: picks the bridge by Platform; nothing on other platform values.
  static void ShowLeaderBoard();
  static void ShowMoreGame();
  static void ShowInterstitial();
  static void TostMessage(const std::string& Msg);
  static void ShowWindows(const std::string& title, const std::string& content);

  // Every field back to its start value, the services unset, the private store emptied.
  static void ResetForTests();

 private:
  static void ApplyUnlockRule();
};
