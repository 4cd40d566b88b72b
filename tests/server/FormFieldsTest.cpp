// Form parsing, field rules, the config file and the merge of level strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormFields.h"
#include "ProgressStore.h"
#include "SyncConfig.h"
#include "scene/web/Web.h"

namespace server_test {
namespace {

// The values carry the characters a form body gives meaning to (space, &, =) and a two-byte UTF-8
// letter, so an encoder and parser that disagree on escaping show up here. The empty value must
// come back as a present field.
TEST(FormFields, ParsesWhatTheGamesEncoderWrites) {
  const scene::WebFormFields sent = {
      {"PName", "Jo Ann & Østergaard=1"}, {"lStarString", "0|1|2"}, {"Emails", ""}};
  std::string error;
  const auto form = orbserver::parseForm(scene::formEncode(sent), error);
  ASSERT_TRUE(form) << error;
  ASSERT_EQ(form->size(), sent.size());
  for (const auto& [name, value] : sent) EXPECT_EQ(form->at(name), value) << name;
}

TEST(FormFields, RefusesMalformedForms) {
  // Each body breaks one rule: a repeated name, an escape cut short, a non-hex digit in a value's
  // escape and in a name's, and an empty name, alone and after a good field.
  const std::vector<const char*> bad = {
      "a=1&a=2", "a=%4", "a=%g1", "%zz=1", "=1", "a=1&=2",
  };
  for (const char* body : bad) {
    std::string error;
    EXPECT_FALSE(orbserver::parseForm(body, error)) << body;
    EXPECT_NE(error, "") << body;
  }
  std::string many;
  // The <= makes one field more than the limit. The names f0, f1, f2 and so on differ, so the
  // refusal cannot come from the rule against repeated names.
  for (int i = 0; i <= static_cast<int>(orbserver::kMaxFormFields); ++i)
    many += "f" + std::to_string(i) + "=1&";
  std::string error;
  EXPECT_FALSE(orbserver::parseForm(many, error));
  // Empty pieces and a field without '=' are harmless.
  const auto loose = orbserver::parseForm("a=1&&b&", error);
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->at("b"), "");
}

TEST(FormFields, IntegersAreStrictAndFit) {
  EXPECT_EQ(orbserver::parseInt32("2147483647"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating it would
  // give a wider type.
  EXPECT_EQ(orbserver::parseInt32("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(orbserver::parseInt32("007"), 7);
  // The first two are one step outside the 32-bit range at either end. The others show that a plus
  // sign, spaces, exponents and hex are refused, not skipped or half read.
  for (const char* bad :
       {"2147483648", "-2147483649", "", "-", "+1", " 1", "1 ", "1e3", "0x10", "12345678901"}) {
    EXPECT_FALSE(orbserver::parseInt32(bad)) << bad;
  }
  EXPECT_FALSE(orbserver::parseCount("-1"));
  EXPECT_EQ(orbserver::parseCount("0"), 0);
}

TEST(FormFields, LevelStringsFollowTheGamesForm) {
  EXPECT_EQ(orbserver::checkLevelString("950|730|0|0|0|0"), "");
  std::string longest = "0";
  for (std::size_t i = 1; i < orbserver::kMaxLevels; ++i) longest += "|0";
  EXPECT_EQ(orbserver::checkLevelString(longest), "");
  EXPECT_NE(orbserver::checkLevelString(longest + "|0"), "");
  for (const char* bad : {"", "0|0|0|0|0", "|0|0|0|0|0|0", "0|0|0|0|0|0|", "0|0|0| 0|0|0",
                          "0|0|0|0|0|-1", "0|0|0|0|0|4294967296", "0,0,0,0,0,0"}) {
    EXPECT_NE(orbserver::checkLevelString(bad), "") << bad;
  }
}

TEST(FormFields, MergeKeepsTheBestOfEachLevel) {
  EXPECT_EQ(orbserver::mergeLevelStrings("", "1|2|3"), "1|2|3");
  // Piece by piece the larger number wins: 5 over 1, 2 over 0, 7 over 3. The next two cases show
  // that the longer string sets the length, whichever side it is on.
  EXPECT_EQ(orbserver::mergeLevelStrings("5|0|7", "1|2|3"), "5|2|7");
  EXPECT_EQ(orbserver::mergeLevelStrings("5|0|7|9", "1|2"), "5|2|7|9");
  EXPECT_EQ(orbserver::mergeLevelStrings("5", "1|2|3"), "5|2|3");
}

TEST(SyncConfigFile, ReadsEveryMemberAndKeepsDefaultsForTheRest) {
  std::string error;
  const auto config = orbserver::parseSyncConfig(
      R"({"CongfigVersion": 4, "updateVer": 2, "IAd_Show": 1, "IAd_Unit": "ca-app/1",
          "FlowTuiIcon": "orbelle_icon", "FlowTuiAppleId": "com.example.app",
          "activationGems": 5, "appIds": [27, 30]})",
      error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->CongfigVersion, 4);
  EXPECT_EQ(config->updateVer, 2);
  EXPECT_EQ(config->IAd_Show, 1);
  EXPECT_EQ(config->IAd_Unit, "ca-app/1");
  EXPECT_EQ(config->FlowTuiIcon, "orbelle_icon");
  EXPECT_EQ(config->activationGems, 5);
  EXPECT_EQ(config->appIds, (std::vector<std::int32_t>{27, 30}));
  // Compared with a default-constructed config, so a changed default needs no change here.
  const orbserver::SyncConfig defaults;
  EXPECT_EQ(config->TuiRate, defaults.TuiRate);
  EXPECT_EQ(config->Submit_Cha, defaults.Submit_Cha);
  EXPECT_EQ(config->iosid, "");
}

TEST(SyncConfigFile, RefusesWhatTheGameCouldNotUse) {
  // Besides broken JSON and wrong types, this covers numbers out of range and a misspelt member,
  // which is an error and not ignored.
  const std::vector<const char*> bad = {
      "[]",
      "{",
      R"({"FlowTuiIcon": "../../x"})",
      R"({"TuiIcon": "a b"})",
      R"({"IAd_Unit": "two words"})",
      R"({"IAd_Show": "1"})",
      R"({"IAd_Show": 1.5})",
      R"({"updateVer": 2147483648})",
      R"({"TuiRate": 11})",
      R"({"activationGems": -1})",
      R"({"appIds": 27})",
      R"({"appIds": ["27"]})",
      R"({"FlowTuiIcn": "typo"})",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(orbserver::parseSyncConfig(text, error)) << text;
    EXPECT_NE(error, "") << text;
  }
}

}  // namespace
}  // namespace server_test
