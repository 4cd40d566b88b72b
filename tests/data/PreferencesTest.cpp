// Preference access rules and the clamps InitGameData applies to stored values.
#include <climits>
#include <functional>
#include <optional>
#include <string>

#include "data/GameData.h"
#include "data/GameDataFixture.h"
#include "data/publicMethods.h"

namespace data_test {
namespace {

// A stored number counts only when it is above zero. With a default of 9, a stored 0 or -4 reads
// as 9 and a stored 3 reads as 3, so a caller cannot tell a stored zero from a missing key.
TEST_F(GameDataTest, ReadIntPrefsGivesTheDefaultForMissingZeroAndNegative) {
  EXPECT_EQ(GameData::ReadIntPrefs("k", 9), 9);
  prefs.setInt("k", 0);
  EXPECT_EQ(GameData::ReadIntPrefs("k", 9), 9);
  prefs.setInt("k", -4);
  EXPECT_EQ(GameData::ReadIntPrefs("k", 9), 9);
  prefs.setInt("k", 3);
  EXPECT_EQ(GameData::ReadIntPrefs("k", 9), 3);
  GameData::SaveIntPrefs("k", -8);
  // The raw store is asked here because ReadIntPrefs would hide the -8 behind its default.
  EXPECT_EQ(prefs.getInt("k"), -8);  // writes are unconditional
}

TEST_F(GameDataTest, ReadStringPrefsGivesTheDefaultForMissingAndEmpty) {
  EXPECT_EQ(GameData::ReadStringPrefs("s", "d"), "d");
  GameData::SaveStringPrefs("s", "");
  // A stored empty string reads like a missing key, so saving "" brings the default back.
  EXPECT_EQ(GameData::ReadStringPrefs("s", "d"), "d");
  GameData::SaveStringPrefs("s", "v");
  EXPECT_EQ(GameData::ReadStringPrefs("s", "d"), "v");
}

// Pairs a stored key with the static field that start-up loads it into. The field is a callable
// and not a value because it has to be read again after each StartUp.
struct ClampRow {
  const char* key;
  int fallback;  // what a missing, zero or negative value reads as
  std::function<int()> field;
};

TEST_F(GameDataTest, EveryClampedKeyIsCorrectedAtStartUp) {
  const ClampRow rows[] = {
      {"local_config_version", 0, [] { return GameData::local_config_version; }},
      {"web_config_version", 1, [] { return GameData::web_config_version; }},
      {"activate", 0, [] { return GameData::activate_bool; }},
      {"earn_gem", 0, [] { return GameData::earn_gem; }},
      {"InterAd_rate", 5, [] { return GameData::InterAd_rate; }},
      {"showhelp", 0, [] { return GameData::showhelp; }},
      {"GemNum", 0, [] { return GameConfig::GemsNum; }},
      {"updateVersion", 0, [] { return GameData::updateVersion; }},
      {"updateTimeCha", 1, [] { return GameData::update_time_cha; }},
      {"Rated", 0, [] { return GameData::Rated; }},
      {"InAdShow", 0, [] { return GameData::InAdShow; }},
      {"IAdShow", 0, [] { return GameData::IAd_Show; }},
      {"tuijian_Rate", 0, [] { return GameData::tuijian_Rate; }},
  };
  // These values sit around the edge of the clamp: 1 is the smallest one kept, 0 and everything
  // below it down to INT_MIN are replaced, and nullopt leaves the key out.
  const std::optional<int> stored[] = {std::nullopt, INT_MIN, -3, 0, 1, 7};
  for (const ClampRow& row : rows) {
    for (const std::optional<int>& value : stored) {
      SCOPED_TRACE(std::string(row.key) + " = " + (value ? std::to_string(*value) : "missing"));
      // The wipe has to come before the key is written, and the key before StartUp reads it.
      // Wiping later would turn every pass into the missing case.
      prefs.deleteAll();
      RestartRun();
      if (value) prefs.setInt(row.key, *value);
      StartUp();
      // For web_config_version a stored -3 gives the fallback 1 and a stored 7 gives 7. For most
      // other rows the fallback is 0.
      const int expected = value && *value > 0 ? *value : row.fallback;
      EXPECT_EQ(row.field(), expected);
    }
  }
}

TEST_F(GameDataTest, StringKeysAreCopiedAndNamesOnlyFillEmptyFields) {
  prefs.setString("IAdUnit", "unit-1");
  prefs.setString("RateAppId", "rate-1");
  prefs.setString("tujian_icon", "icon-a");
  prefs.setString("tujian_appId", "app-a");
  prefs.setString("flowtujian_icon", "icon-b");
  prefs.setString("flowtui_appleId", "app-b");
  prefs.setString("PhoneName", "stored name");
  prefs.setString("UserEmails", "stored@mail");
  // Set before StartUp, so the stored name finds the field taken and is ignored. UserEmails is
  // given nothing here and therefore takes its stored value.
  GameData::Phone_Name = "given name";
  StartUp();
  EXPECT_EQ(GameData::IAd_Unit, "unit-1");
  EXPECT_EQ(GameData::RateAppId, "rate-1");
  EXPECT_EQ(GameData::tujian_icon, "icon-a");
  EXPECT_EQ(GameData::tujian_appId, "app-a");
  EXPECT_EQ(GameData::flowtujian_icon, "icon-b");
  EXPECT_EQ(GameData::flowtui_appleId, "app-b");
  EXPECT_EQ(GameData::Phone_Name, "given name");
  EXPECT_EQ(GameData::UserEmails, "stored@mail");
}

// Fills just the fields that GetTimes weighs. No year is set, and the expected sums below have no
// term for one.
scene::LocalDateTime At(int month, int day, int hour, int minute, int second) {
  scene::LocalDateTime t;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

TEST_F(GameDataTest, GetTimesWeighsTheLocalClockFields) {
  scene::setLocalDateTimeProvider([] { return At(3, 14, 15, 9, 26); });
  // The terms are 26 + 540 + 54000 + 1209600 + 7776000 = 9040166 seconds. Even the last second of
  // December 31 gives 33868799, well inside an int.
  EXPECT_EQ(publicMethods::GetTimes(), 26 + 60 * 9 + 3600 * 15 + 86400 * 14 + 2592000 * 3);
  // Months count as 30 days.
  scene::setLocalDateTimeProvider([] { return At(1, 31, 0, 0, 0); });
  // Both dates give 5270400: 2592000 + 31 * 86400 for January 31, and 2 * 2592000 + 86400 for
  // February 1. The result is therefore no unique time stamp, and it drops when a new year begins.
  const int jan31 = publicMethods::GetTimes();
  scene::setLocalDateTimeProvider([] { return At(2, 1, 0, 0, 0); });
  EXPECT_EQ(publicMethods::GetTimes(), jan31);
}

TEST_F(GameDataTest, SignInIsDueAfterDayTimesSinceTheLastOne) {
  scene::setLocalDateTimeProvider([] { return At(6, 10, 12, 0, 0); });
  const int now = publicMethods::GetTimes();
  struct Row {
    std::optional<int> last;
    bool due;
  };
  // The limit is 40000 seconds and includes its end: exactly 40000 ago is due, 39999 is not. A
  // missing time reads as 0, long before now (16459200), and a time ahead of the clock is not due.
  // INT_MIN must come out as due although its distance from now does not fit an int.
  const Row rows[] = {{std::nullopt, true}, {now - 40000, true}, {now - 39999, false},
                      {INT_MIN, true},      {-5, true},          {now + 10, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.last ? std::to_string(*row.last) : "missing");
    prefs.deleteAll();
    // LogSign starts as true so that a sign-in that is due shows as a change to false.
    GameData::LogSign = true;
    if (row.last) prefs.setInt("LastTimes", *row.last);
    GameData::CheckSignIn();
    EXPECT_EQ(GameData::LogSign, !row.due);
    // A due sign-in stores the current time. One that is not due must leave the old time alone, or
    // frequent starts would keep pushing the next sign-in away.
    const int expectedStored = row.due ? now : (row.last ? *row.last : 0);
    EXPECT_EQ(prefs.getInt("LastTimes"), expectedStored);
  }
}

TEST_F(GameDataTest, HintAllowancesTakeAStoredStringOnlyWhenLongEnough) {
  struct Row {
    std::optional<std::string> stored;
    int expected;
  };
  // One character such as "5" is too short and keeps the allowance of 2, while "5|6" passes and
  // its first piece is taken. The piece "x" is no number, so 2 stays there as well.
  const Row rows[] = {{std::nullopt, 2}, {"", 2}, {"5", 2}, {"5|6", 5}, {"x|6", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored ? *row.stored : "null");
    GameData::InitHintAry(row.stored);
    ASSERT_EQ(GameData::HintArr.size(), 1u);
    EXPECT_EQ(GameData::HintArr[0], row.expected);
  }
}

TEST_F(GameDataTest, GemBalanceIsStoredAndAChangeIsNeverUnmarked) {
  GameConfig::GemsNum = 12;
  GameData::SaveGemNum(false);
  EXPECT_EQ(prefs.getInt("GemNum"), 12);
  EXPECT_FALSE(GameConfig::GemChange);
  GameData::SaveGemNum(true);
  // Saving with false leaves an earlier mark standing, so a plain save cannot lose a change that
  // was marked before it.
  GameData::SaveGemNum(false);
  EXPECT_TRUE(GameConfig::GemChange);
}

TEST_F(GameDataTest, HostSettersEndInASlash) {
  GameData::SetServerHost("http://10.0.0.2");
  // One content host fills both the text and the image host, and a slash that is already there is
  // not doubled.
  GameData::SetContentHost("http://10.0.0.3:8080/");
  EXPECT_EQ(GameData::ServerHost, "http://10.0.0.2/");
  EXPECT_EQ(GameData::TxtServiceHost, "http://10.0.0.3:8080/");
  EXPECT_EQ(GameData::ImageServiceHost, "http://10.0.0.3:8080/");
}

}  // namespace
}  // namespace data_test
