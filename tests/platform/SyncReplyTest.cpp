#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/PhoneInterface.h"
#include "platform/SyncFixture.h"
#include "platform/SyncService.h"
#include "scene/formats/Json.h"
#include "support/LogCapture.h"

namespace {

using sync_test::Outcome;
using sync_test::SyncTest;

// The member names, odd spellings included, are the keys the reply handling looks for.
// ConfigurationStopsAtAMistypedMember searches this text for "TuiRate":6, so that part has to stay
// exactly as written.
const char* const kFullConfiguration = R"({"state":"success","type":1,"CongfigVersion":4,
  "iosid":"1234567890","updateVer":9,"Submit_Cha":30,"InAdShow":1,"TuiRate":6,
  "TuiIcon":"tui_icon_2","TuiAppId":"com.new.tui","IAd_Show":1,"IAd_Unit":"ca-app-pub-123/456",
  "FlowTuiIcon":"flow_icon_3","FlowTuiAppleId":"com.new.flow"})";

// Gives the list's size when the item is absent, so a missing write counts as later than any
// present one. In {"a", "b"}, "b" gives 1 and "c" gives 2.
std::size_t indexOf(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<std::size_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

// ---- configuration ----

TEST_F(SyncTest, ConfigurationOfTypeOneWritesEverySetting) {
  GameData::tujian_appId = "com.old.tui";
  GameData::flowtui_appleId = "com.old.flow";
  // The qualified call bypasses the override in WriteLog, so this preparation does not show up in
  // prefs.writes. The flag keys are made of the app id plus "_tui" or "_flowtui".
  prefs.MemoryPreferences::setInt("com.old.tui_tui", 1);
  prefs.MemoryPreferences::setInt("LastPopTuiTimes", 777);
  prefs.MemoryPreferences::setInt("com.old.flow_flowtui", 1);
  Serve(200, kFullConfiguration);
  Configure();

  EXPECT_EQ(events, (std::vector<Outcome>{{"success", 1}}));
  EXPECT_EQ(GameData::NetAvailable, 1);
  struct IntRow {
    const char* key;
    const int* field;
    int value;
  };
  // Each setting is checked in its static and in the store, whose key often has another name than
  // the field. The default of -1 makes a key that was never written fail.
  for (const IntRow& row : std::vector<IntRow>{
           {"web_config_version", &GameData::web_config_version, 4},
           {"updateVersion", &GameData::updateVersion, 9},
           {"updateTimeCha", &GameData::update_time_cha, 30},
           {"InAdShow", &GameData::InAdShow, 1},
           {"tuijian_Rate", &GameData::tuijian_Rate, 6},
           {"IAdShow", &GameData::IAd_Show, 1},
       }) {
    EXPECT_EQ(*row.field, row.value) << row.key;
    EXPECT_EQ(prefs.getInt(row.key, -1), row.value) << row.key;
  }
  struct StringRow {
    const char* key;
    const std::string* field;
    const char* value;
  };
  for (const StringRow& row : std::vector<StringRow>{
           {"RateAppId", &GameData::RateAppId, "1234567890"},
           {"tujian_icon", &GameData::tujian_icon, "tui_icon_2"},
           {"tujian_appId", &GameData::tujian_appId, "com.new.tui"},
           {"IAdUnit", &GameData::IAd_Unit, "ca-app-pub-123/456"},
           {"flowtujian_icon", &GameData::flowtujian_icon, "flow_icon_3"},
           {"flowtui_appleId", &GameData::flowtui_appleId, "com.new.flow"},
       }) {
    EXPECT_EQ(*row.field, row.value) << row.key;
    EXPECT_EQ(prefs.getString(row.key, "<none>"), row.value) << row.key;
  }
  // The old apps' flags and the prompt's last offer are cleared before the new ids are stored.
  EXPECT_EQ(prefs.getInt("com.old.tui_tui", -1), 0);
  EXPECT_EQ(prefs.getInt("LastPopTuiTimes", -1), 0);
  EXPECT_EQ(prefs.getInt("com.old.flow_flowtui", -1), 0);
  EXPECT_FALSE(prefs.hasKey("com.new.tui_tui"));
  // The order matters because the flag's key is built from an app id: once the new id had replaced
  // the old one, the old app's flag could no longer be found through the held id.
  EXPECT_LT(indexOf(prefs.writes, "com.old.tui_tui"), indexOf(prefs.writes, "tujian_appId"));
  EXPECT_LT(indexOf(prefs.writes, "com.old.flow_flowtui"),
            indexOf(prefs.writes, "flowtui_appleId"));

  // The same reply again changes only what is written unconditionally.
  prefs.writes.clear();
  events.clear();
  Configure();
  // A repeated CongfigVersion of 4 is not newer than the held 4, and the other settings are
  // written only on a change. The update version and the submit interval are stored without such a
  // comparison.
  EXPECT_EQ(prefs.writes, (std::vector<std::string>{"updateVersion", "updateTimeCha"}));
  EXPECT_EQ(events, (std::vector<Outcome>{{"success", 1}}));
}

// The type in a success event is 1 even where the reply's own type is 0, while an error event
// carries the reply's error_type. Any readable answer sets NetAvailable, including one whose state
// leads to no event.
TEST_F(SyncTest, ConfigurationOutcomes) {
  struct Row {
    const char* name;
    const char* body;
    std::vector<Outcome> events;
    std::function<void()> check;
  };
  const std::vector<Row> rows = {
      {"success of type 0 applies only the level-list version",
       R"({"state":"success","type":0,"CongfigVersion":5,"iosid":"1234567890","updateVer":9})",
       {{"success", 1}},
       [&] {
         // The reply also carries iosid and updateVer, but with type 0 neither may be applied, so
         // both fields keep the values set before the request.
         EXPECT_EQ(GameData::web_config_version, 5);
         EXPECT_EQ(GameData::RateAppId, "");
         EXPECT_EQ(GameData::updateVersion, 0);
         EXPECT_EQ(prefs.writes, std::vector<std::string>{"web_config_version"});
       }},
      {"a level-list version that is not newer is kept",
       R"({"state":"success","type":0,"CongfigVersion":1})",
       {{"success", 1}},
       [&] {
         // The held value is already 1, and only a greater one is taken and stored.
         EXPECT_EQ(GameData::web_config_version, 1);
         EXPECT_TRUE(prefs.writes.empty());
       }},
      {"error passes the service's code on",
       R"({"state":"error","error_type":3,"CongfigVersion":7})",
       {{"error", 3}},
       [&] { EXPECT_EQ(GameData::web_config_version, 7); }},
      {"another state sends nothing",
       R"({"state":"busy","type":1})",
       {},
       [&] { EXPECT_TRUE(prefs.writes.empty()); }},
      {"a null or empty ad unit keeps the held one",
       R"({"state":"success","type":1,"updateVer":2,"Submit_Cha":0,"InAdShow":0,"TuiRate":0,
          "TuiIcon":"","TuiAppId":"","IAd_Show":0,"IAd_Unit":null,"FlowTuiIcon":"",
          "FlowTuiAppleId":""})",
       {{"success", 1}},
       [&] {
         EXPECT_EQ(GameData::IAd_Unit, "held-unit-0001");
         EXPECT_EQ(GameData::update_time_cha, 1);  // 0 is no interval
         // The interval 0 is refused, and members equal to what is held, such as the rate 0 and
         // the empty icon, cause no write. Only the update version remains.
         EXPECT_EQ(prefs.writes, std::vector<std::string>{"updateVersion"});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows start from version 1, so 5 and 7 count as newer and 1 does not. The unit id is put back
    // too, which gives the last row something to keep.
    GameData::web_config_version = 1;
    GameData::updateVersion = 0;
    GameData::IAd_Unit = "held-unit-0001";
    GameData::RateAppId = "";
    prefs.writes.clear();
    events.clear();
    Serve(200, row.body);
    Configure();
    EXPECT_EQ(events, row.events);
    EXPECT_EQ(GameData::NetAvailable, 1);
    row.check();
  }
  // The table covered a null ad unit; this covers the empty string. The id set by the loop is
  // still held and must survive again.
  Serve(200, R"({"state":"success","type":1,"updateVer":2,"Submit_Cha":3,"InAdShow":0,
      "TuiRate":0,"TuiIcon":"","TuiAppId":"","IAd_Show":0,"IAd_Unit":"","FlowTuiIcon":"",
      "FlowTuiAppleId":""})");
  Configure();
  EXPECT_EQ(GameData::IAd_Unit, "held-unit-0001");
}

// A member of the wrong type stops the handling there: what came before stays, the rest is
// skipped and no event follows.
TEST_F(SyncTest, ConfigurationStopsAtAMistypedMember) {
  std::string body = kFullConfiguration;
  // 11 is the length of "TuiRate":6 with its quotes: 9 for the quoted name, 1 for the colon and 1
  // for the digit. The number becomes the string "6", so the JSON still parses and only the
  // member's type is wrong.
  body.replace(body.find("\"TuiRate\":6"), 11, "\"TuiRate\":\"6\"");
  Serve(200, body);
  LogCapture log;
  Configure();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(GameData::RateAppId, "1234567890");
  EXPECT_EQ(GameData::updateVersion, 9);
  // InAdShow is handled before TuiRate and so is kept. The rate and the icon and app id settings
  // after it stay at their reset values.
  EXPECT_EQ(GameData::InAdShow, 1);
  EXPECT_EQ(GameData::tuijian_Rate, 0);
  EXPECT_EQ(GameData::tujian_icon, "");
  EXPECT_EQ(GameData::flowtui_appleId, "");
  EXPECT_FALSE(prefs.hasKey("tuijian_Rate"));
  EXPECT_TRUE(log.contains("TuiRate"));
}

// Failures of every kind, with and without the debug switch: nothing stored is touched, and
// only a failed request with the debug switch reports ("error", 1). The server having answered
// at all marks the network as working, even when the answer is unreadable.
TEST_F(SyncTest, ConfigurationFailures) {
  // The padding alone fills the whole limit, so the text around it pushes the reply over. It is
  // otherwise valid JSON with a newer version, which would show if the limit were not applied.
  const std::string oversized = R"({"state":"success","type":0,"CongfigVersion":9,"pad":")" +
                                std::string(SyncService::kMaxReplyBytes, 'x') + "\"}";
  struct Row {
    const char* name;
    int status;  // 0: nobody listens
    std::string body;
    bool failedRequest;
  };
  // Most bodies carry a version above the held 1, so applying any of them would be noticed.
  // 4294967296 is 2 to the power of 32 and would become 0 if it were cut down to 32 bits; it has
  // to be refused instead.
  const std::vector<Row> rows = {
      {"refused connection", 0, "", true},
      {"server error", 500, R"({"state":"success","type":0,"CongfigVersion":9})", true},
      {"empty reply", 200, "", true},
      {"oversized reply", 200, oversized, true},
      {"garbled JSON", 200, R"({"state":"success","type":0,"CongfigVersion":9)", false},
      {"not an object", 200, R"(["state","success","CongfigVersion",9])", false},
      {"state missing", 200, R"({"type":1,"CongfigVersion":9})", false},
      {"state of the wrong type", 200, R"({"state":1,"CongfigVersion":9})", false},
      {"version beyond 32 bits", 200, R"({"state":"success","type":0,"CongfigVersion":4294967296})",
       false},
      {"type of the wrong type", 200, R"({"state":"success","type":"1"})", false},
      {"fractional error code", 200, R"({"state":"error","error_type":2.5})", false},
  };
  // Kept because Refuse() overwrites SyncServicePort with a closed port. Each row restores this
  // one first, or every row after the refused one would fail to connect.
  const int port = server.port();
  for (bool debug : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (debug ? " (debug)" : ""));
      GameData::IsDebug = debug;
      // Starts from the opposite of the expected result, so the handling must really change it: 1
      // before a failed request, 0 before an answered one.
      GameData::NetAvailable = row.failedRequest ? 1 : 0;
      GameData::SyncServicePort = std::to_string(port);
      if (row.status == 0) {
        Refuse();
      } else {
        Serve(row.status, row.body);
      }
      prefs.writes.clear();
      events.clear();
      Configure();
      EXPECT_EQ(GameData::NetAvailable, row.failedRequest ? 0 : 1);
      EXPECT_EQ(GameData::web_config_version, 1);
      EXPECT_TRUE(prefs.writes.empty());
      if (debug && row.failedRequest) {
        EXPECT_EQ(events, (std::vector<Outcome>{{"error", 1}}));
      } else {
        EXPECT_TRUE(events.empty());
      }
    }
  }
}

// ---- progress ----

TEST_F(SyncTest, FirstProgressAnswerActivatesAndRestoresProgress) {
  // Gems is a number here, but score is a string, as the handling demands. The level strings have
  // their last nonzero entry in second place, which makes level 3 the unlock level.
  Serve(200, R"({"state":"success","type":2,"Gems":10,"iosid":"rate-app-77","score":"5000",
      "LevelScoreString":"100|200|0|0|0|0","LevelStarString":"1|1|0|0|0|0"})");
  AskProgress();

  EXPECT_EQ(GameData::NetAvailable, 1);
  EXPECT_EQ(GameData::activate_bool, 1);
  EXPECT_EQ(prefs.getInt("activate"), 1);
  EXPECT_EQ(GameConfig::GEMNUM, 10);
  EXPECT_TRUE(prefs.hasKey("GemNum"));
  EXPECT_EQ(GameData::RateAppId, "rate-app-77");
  EXPECT_EQ(prefs.getString("RateAppId"), "rate-app-77");
  EXPECT_EQ(GameData::getHighScore(0), 5000);
  EXPECT_EQ(GameData::SubmitHighScore[0], 5000);
  EXPECT_EQ(prefs.getInt("HIGHSCORES_0"), 5000);
  // getScoreOflevel counts levels from 1, while levelStarAry is indexed from 0, so levelStarAry[1]
  // below belongs to level 2.
  EXPECT_EQ(GameData::getScoreOflevel(1), 100);
  EXPECT_EQ(GameData::getScoreOflevel(2), 200);
  EXPECT_EQ(GameData::levelStarAry[1], 1);
  EXPECT_EQ(prefs.getString("levelScoreString"), "100|200|0|0|0|0");
  EXPECT_EQ(prefs.getString("levelStarString"), "1|1|0|0|0|0");
  EXPECT_EQ(LevelConfig::unlock_level, 3);
  EXPECT_TRUE(events.empty());

  // A second answer in the same run grants no gems and cannot take progress back.
  Serve(200, R"({"state":"success","type":2,"Gems":10,"score":"40",
      "LevelScoreString":"5|0|0|0|0|0","LevelStarString":"0|0|0|0|0|0"})");
  // Three separate rules are at work: the device is already activated, so the 10 gems are not
  // added again; 40 is below the held 5000; and "5|0|0|0|0|0" implies level 2, behind the held 3.
  AskProgress();
  EXPECT_EQ(GameConfig::GEMNUM, 10);
  EXPECT_EQ(GameData::getHighScore(0), 5000);
  EXPECT_EQ(GameData::getScoreOflevel(1), 100);
  EXPECT_EQ(prefs.getString("levelScoreString"), "100|200|0|0|0|0");
  EXPECT_TRUE(events.empty());
}

TEST_F(SyncTest, AnyReadableProgressAnswerActivates) {
  // Activation and its gems do not depend on the state, so an error grants the 4 gems. The level
  // string is still ignored although the type is 2.
  Serve(200, R"({"state":"error","Gems":4,"type":2,"LevelScoreString":"100|0|0|0|0|0"})");
  AskProgress();
  EXPECT_EQ(GameData::activate_bool, 1);
  EXPECT_EQ(prefs.getInt("activate"), 1);
  EXPECT_EQ(GameConfig::GEMNUM, 4);
  // Progress only comes with success and type 2.
  EXPECT_EQ(GameData::getScoreOflevel(1), 0);
}

// Held: level 1 and 2 done, so level 3 is the unlock level.
TEST_F(SyncTest, SavedLevelStringsMustGetAsFarAsTheHeldOnes) {
  struct Row {
    const char* stars;
    bool replaces;
    int unlock;
  };
  // A string is taken when the level it implies is at least the held 3. "5|0|0|0|0|0" implies 2
  // and is refused despite its larger number, "1|2|0|0|0|0" implies exactly 3 and replaces, and
  // "1|1|1|1|0|0" moves the unlock level on to 5.
  const std::vector<Row> rows = {
      {"5|0|0|0|0|0", false, 3}, {"1|2|0|0|0|0", true, 3}, {"1|1|1|1|0|0", true, 5},
      {"1|2|3", false, 3},  // implies 4 but is too short to be a level string
      {"0|0|0|0|0|0", false, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stars);
    // A replacing row changes the stars, the unlock level and the store, so all three are put back
    // before the next row.
    GameData::levelStarAry.assign(20, 0);
    GameData::levelStarAry[0] = 1;
    GameData::levelStarAry[1] = 1;
    LevelConfig::unlock_level = 3;
    prefs.deleteAll();
    Serve(200, std::string(R"({"state":"success","type":2,"score":"0",)") +
                   R"("LevelScoreString":"0|0|0|0|0|0","LevelStarString":")" + row.stars + "\"}");
    AskProgress();
    const std::vector<int> before = {1, 1, 0, 0, 0, 0};
    const std::vector<int> held(GameData::levelStarAry.begin(), GameData::levelStarAry.begin() + 6);
    // A change in either the array or the store counts as a replacement. A refused row therefore
    // has to leave both untouched.
    EXPECT_EQ(held != before || prefs.hasKey("levelStarString"), row.replaces);
    if (row.replaces) {
      EXPECT_EQ(prefs.getString("levelStarString"), row.stars);
    }
    EXPECT_EQ(LevelConfig::unlock_level, row.unlock);
    // The score string is all zeros in every row. It implies no progress and must not be stored,
    // even when the star string beside it is accepted.
    EXPECT_FALSE(prefs.hasKey("levelScoreString"));
    EXPECT_EQ(GameData::getHighScore(0), 0);
  }
}

TEST_F(SyncTest, SavedHighScoreMustBeAPositiveDecimalString) {
  // The whole text must be digits. " 7" and "12x" are the telling cases, since common C
  // conversions skip leading blanks and stop at the first letter, which would yield 7 and 12.
  for (const char* score : {"abc", "0", "-5", "", "12x", " 7"}) {
    SCOPED_TRACE(score);
    // Both level strings are empty, so the score is the only member that could change anything.
    Serve(200, std::string(R"({"state":"success","type":2,"score":")") + score +
                   R"(","LevelScoreString":"","LevelStarString":""})");
    AskProgress();
    EXPECT_EQ(GameData::HIGHSCORE[0], 0);
    EXPECT_FALSE(prefs.hasKey("HIGHSCORES_0"));
  }
  Serve(200, R"({"state":"success","type":2,"score":"7000","LevelScoreString":"",
      "LevelStarString":""})");
  AskProgress();
  EXPECT_EQ(GameData::getHighScore(0), 7000);
}

TEST_F(SyncTest, ProgressFailuresKeepEverything) {
  GameData::levelScoreAry[0] = 300;
  LevelConfig::unlock_level = 2;
  // As with the configuration, the padding by itself uses up the size limit. Reading the reply
  // anyway would activate the device and grant 10 gems.
  const std::string oversized = R"({"state":"error","Gems":10,"pad":")" +
                                std::string(SyncService::kMaxReplyBytes, 'x') + "\"}";
  struct Row {
    const char* name;
    int status;
    std::string body;
    int netAvailable;
  };
  const std::vector<Row> rows = {
      {"refused connection", 0, "", 0},
      {"server error", 500, R"({"state":"error","Gems":10})", 0},
      {"empty reply", 200, "", 0},
      {"oversized reply", 200, oversized, 0},
      {"garbled JSON", 200, R"({"state":"error","Gems":10)", 1},
      {"not an object", 200, R"("state")", 1},
      // Read before activating, so a mistyped grant leaves the device new.
      {"gems of the wrong type", 200, R"({"state":"error","Gems":"10"})", 1},
      {"score of the wrong type", 200,
       R"({"state":"success","type":2,"score":9000,"LevelScoreString":"900|900|0|0|0|0"})", 1},
  };
  const int port = server.port();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row starts as a new device without gems, so an activation or a grant can only come
    // from that row's answer.
    GameData::activate_bool = 0;
    GameConfig::GEMNUM = 0;
    GameData::NetAvailable = 1 - row.netAvailable;
    GameData::SyncServicePort = std::to_string(port);
    if (row.status == 0) {
      Refuse();
    } else {
      Serve(row.status, row.body);
    }
    prefs.writes.clear();
    AskProgress();
    EXPECT_EQ(GameData::NetAvailable, row.netAvailable);
    EXPECT_EQ(GameData::getScoreOflevel(1), 300);
    EXPECT_EQ(GameData::getScoreOflevel(2), 0);
    EXPECT_EQ(LevelConfig::unlock_level, 2);
    EXPECT_EQ(GameConfig::GEMNUM, 0);
    EXPECT_EQ(GameData::HIGHSCORE[0], 0);
    EXPECT_TRUE(events.empty());
    // Only a readable answer activates (the mistyped score comes after the activation).
    const bool activated = std::string(row.name) == "score of the wrong type";
    EXPECT_EQ(GameData::activate_bool, activated ? 1 : 0);
    EXPECT_EQ(prefs.writes,
              activated ? std::vector<std::string>{"activate"} : std::vector<std::string>{});
  }
}

// ---- upload ----

TEST_F(SyncTest, UploadReplyOnlyCarriesTheRateAppId) {
  // The reply is filled with members that the other two requests would act on: a newer version,
  // gems and a score. After an upload only iosid is read, whether the state is success or error.
  for (const char* state : {"success", "error"}) {
    SCOPED_TRACE(state);
    GameData::RateAppId = "";
    GameData::NetAvailable = 0;
    Serve(200, std::string(R"({"state":")") + state +
                   R"(","iosid":"rate-9","CongfigVersion":8,"Gems":5,"type":2,"score":"900"})");
    Upload();
    EXPECT_EQ(GameData::RateAppId, "rate-9");
    EXPECT_EQ(prefs.getString("RateAppId"), "rate-9");
    // Unlike the other two requests, an answered upload does not mark the network as working; the
    // 0 set above stays.
    EXPECT_EQ(GameData::NetAvailable, 0);
    EXPECT_EQ(GameData::web_config_version, 1);
    EXPECT_EQ(GameData::activate_bool, 0);
    EXPECT_EQ(GameConfig::GEMNUM, 0);
    EXPECT_EQ(GameData::HIGHSCORE[0], 0);
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(SyncTest, FailedUploadChangesNothing) {
  const int port = server.port();
  for (int status : {0, 500, 200}) {
    // Both starting values are tried to show that a failed upload neither clears nor sets the
    // network flag.
    for (int net : {0, 1}) {
      SCOPED_TRACE(std::to_string(status) + "/" + std::to_string(net));
      GameData::NetAvailable = net;
      GameData::SyncServicePort = std::to_string(port);
      if (status == 0) {
        Refuse();
      } else {
        // Status 200 comes with an empty body, which counts as a failure too. Status 500 comes
        // with a usable iosid, which must be ignored because of the status.
        Serve(status, status == 200 ? "" : R"({"state":"success","iosid":"rate-9"})");
      }
      prefs.writes.clear();
      Upload();
      EXPECT_EQ(GameData::NetAvailable, net);
      EXPECT_TRUE(prefs.writes.empty());
      EXPECT_EQ(GameData::RateAppId, "");
    }
  }
  // Unreadable answers are dropped as well.
  for (const char* body : {R"({"iosid":"rate-9")", R"({"iosid":"rate-9"})", R"({"state":"ok",
      "iosid":7})"}) {
    // The three bodies fail in different ways: the first lacks its closing brace, the second has
    // no state, and the third gives iosid as a number.
    Serve(200, body);
    Upload();
    EXPECT_EQ(GameData::RateAppId, "");
  }
  EXPECT_TRUE(events.empty());
}

// The service refusing an upload as such (a 4xx answer: a level string longer than it takes, a
// field it rejects) would refuse the same progress every time: told once in the log, and no
// more uploads in this run. A server error or a rate limit is worth the next try.
TEST_F(SyncTest, AnUploadTheServiceRefusesIsToldOnceAndNotSentAgain) {
  struct Row {
    int status;
    bool refused;
  };
  for (const Row& row : {Row{500, false}, Row{429, false}, Row{400, true}}) {
    SCOPED_TRACE(row.status);
    GameData::UploadsRefused = false;
    const size_t before = server.received().size();
    Serve(row.status, "bad field lStarString: more than 1000 levels");
    LogCapture log;
    for (int k = 0; k < 3; ++k) Upload();
    EXPECT_EQ(server.received().size() - before, row.refused ? 1u : 3u);
    EXPECT_EQ(GameData::UploadsRefused, row.refused);
    EXPECT_EQ(log.count("refuses this game's progress"), row.refused ? 1u : 0u);
  }
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(prefs.writes.empty());
}

// ---- SaveKeyValue on its own ----

TEST(SyncSaveKeyValue, WordTestsLookAtTheTextNotTheMembers) {
  data_test::ResetStatics();
  scene::MemoryPreferences prefs;
  GameData::SetPreferenceStore(&prefs);
  const scene::JsonParseResult parsed =
      scene::parseJson(R"({"CongfigVersion":6,"iosid":"rate-1","Gems":3})");
  ASSERT_TRUE(parsed.ok());
  // Without the text the word tests fail, so nothing is read.
  EXPECT_TRUE(PhoneInterface::SaveKeyValue("CongfigVersion", "", parsed.value));
  EXPECT_TRUE(PhoneInterface::SaveKeyValue("iosid", "", parsed.value));
  EXPECT_TRUE(PhoneInterface::SaveKeyValue("activate", "", parsed.value));
  EXPECT_EQ(GameData::web_config_version, 1);
  EXPECT_EQ(GameData::RateAppId, "");
  EXPECT_EQ(GameConfig::GEMNUM, 0);
  // Activation needs no word in the text, but the gem grant does. That is why the device is active
  // here while GEMNUM is still 0.
  EXPECT_EQ(GameData::activate_bool, 1);
  // The word in the text but no such member: the reply's handling stops.
  EXPECT_FALSE(PhoneInterface::SaveKeyValue("CongfigVersion", "no CongfigVersion here",
                                            scene::parseJson("{}").value));
  // Unknown keys do nothing.
  EXPECT_TRUE(PhoneInterface::SaveKeyValue("Gems", "Gems", parsed.value));
  // Gems are granted only as part of the "activate" key, so passing "Gems" itself as the key adds
  // nothing even though the word and the member are both there.
  EXPECT_EQ(GameConfig::GEMNUM, 0);
  data_test::ResetStatics();
}

}  // namespace

namespace {

// A mode's best goes as its own form; a service that refuses it (an older one that knows only
// the level progress) stops the mode bests of this run, never the level progress.
TEST_F(SyncTest, AModesBestGoesAloneAndItsRefusalLeavesTheLevelUploads) {
  GameData::Phone_UUID = "device-7";
  Serve(200, R"({"state":"success"})");
  bridge->SaveModeScore(1, 4321);
  RunUntilHandled();
  ASSERT_EQ(bodies().size(), 1u);
  EXPECT_EQ(bodies()[0],
            "synctype=modescore&appId=27&phoneType=android&phoneId=device-7&mode=1&score=4321&"
            "Ratio=&PName=&Emails=");

  Serve(400, "neither \"branddata\" nor \"updatedata\"");
  LogCapture log;
  for (int k = 0; k < 3; ++k) {
    bridge->SaveModeScore(2, 90 + k);
    RunUntilHandled();
  }
  EXPECT_EQ(bodies().size(), 2u) << "refused once, not sent again";
  EXPECT_TRUE(GameData::ModeUploadsRefused);
  EXPECT_FALSE(GameData::UploadsRefused);
  EXPECT_EQ(log.count("does not take the modes' best scores"), 1u);
  Serve(200, R"({"state":"success"})");
  Upload();
  EXPECT_EQ(bodies().size(), 3u) << "the level progress still goes";
}

}  // namespace
