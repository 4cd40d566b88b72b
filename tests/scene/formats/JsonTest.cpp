#include <gtest/gtest.h>

#include <random>

#include "scene/formats/Json.h"

using scene::JsonStatus;
using scene::JsonType;
using scene::JsonValue;
using scene::parseJson;

namespace {

JsonValue parsed(std::string_view text) {
  auto result = parseJson(text);
  EXPECT_TRUE(result.ok()) << result.error;
  return result.value;
}

TEST(JsonTest, MemberLookupTellsMissingFromMistyped) {
  JsonValue reply = parsed(R"({"state":"success","type":1,"IAdUnit":null,"nested":{"n":2},
                              "list":[1,2]})");
  EXPECT_EQ(reply.member("state", JsonType::String).status(), JsonStatus::Ok);
  EXPECT_EQ(reply.member("type", JsonType::String).status(), JsonStatus::WrongType);
  EXPECT_EQ(reply.member("IAdUnit", JsonType::String).status(), JsonStatus::WrongType);
  EXPECT_EQ(reply.member("IAdUnit").type(), JsonType::Null);
  EXPECT_EQ(reply.member("error_type", JsonType::Number).status(), JsonStatus::Missing);
  EXPECT_EQ(reply.member("nested").member("n").toInt(), 2);
  EXPECT_EQ(reply.member("nope").member("n").status(), JsonStatus::Missing);
  EXPECT_EQ(reply.member("list").member("0").status(), JsonStatus::Missing);
  EXPECT_EQ(reply.member("state").member("x").status(), JsonStatus::Missing);
  EXPECT_TRUE(reply.has("list"));
  EXPECT_FALSE(reply.has("State"));  // names are case-sensitive
}

TEST(JsonTest, IntegerConversionIsRangeChecked) {
  struct Case {
    const char* json;
    std::optional<std::int32_t> expected;
  };
  const Case cases[] = {
      {"12", 12},
      {"-5", -5},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"12.0", 12},
      {"1e3", 1000},
      {"12.5", std::nullopt},
      {"1e300", std::nullopt},
      {R"("12")", 12},
      {R"("-12")", -12},
      {R"("+7")", 7},
      {R"("2147483648")", std::nullopt},
      {R"(" 12")", std::nullopt},
      {R"("12a")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("-")", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
  };
  for (const auto& c : cases) {
    JsonValue value = parsed(std::string("{\"W\":") + c.json + "}").member("W");
    EXPECT_EQ(value.toInt(), c.expected) << c.json;
  }
}

TEST(JsonTest, StringAndBoolConversionAreStrict) {
  JsonValue v = parsed(R"({"F":"Level1","W":0,"b":true,"u":"Zo\u00eb"})");
  EXPECT_EQ(v.member("F").toString(), "Level1");
  EXPECT_EQ(v.member("u").toString(), "Zo\xC3\xAB");
  EXPECT_EQ(v.member("W").toString(), std::nullopt);
  EXPECT_EQ(v.member("b").toBool(), true);
  EXPECT_EQ(v.member("W").toBool(), std::nullopt);
  EXPECT_EQ(v.member("gone").toString(), std::nullopt);
}

TEST(JsonTest, ArraysAndObjectsInDocumentOrder) {
  JsonValue v = parsed(R"({"Levels":[{"W":0,"F":"Level1"},{"W":"1","F":"Level2"}],"z":1,"a":2})");
  JsonValue levels = v.member("Levels", JsonType::Array);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels.at(1).member("F").toString(), "Level2");
  EXPECT_EQ(levels.at(1).member("W").toInt(), 1);
  EXPECT_EQ(levels.at(2).status(), JsonStatus::Missing);
  EXPECT_EQ(v.size(), 0u);  // not an array

  std::vector<std::string> keys;
  v.forEachMember([&](std::string_view key, const JsonValue& value) {
    keys.emplace_back(key);
    EXPECT_TRUE(value.ok());
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"Levels", "z", "a"}));
  EXPECT_EQ(levels.at(0).dump(), R"({"W":0,"F":"Level1"})");
}

TEST(JsonTest, BadTextGivesErrorNotException) {
  const std::string deep(300, '[');
  const std::string cases[] = {"",
                               "{",
                               R"({"a":})",
                               R"({"a":1,})",
                               "nul",
                               "\xFF\xFE",
                               std::string("{\"a\":\"\xC3\"}"),
                               deep + std::string(300, ']'),
                               "{\"a\":1} trailing"};
  for (const auto& text : cases) {
    auto result = parseJson(text);
    EXPECT_FALSE(result.ok()) << text;
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.value.status(), JsonStatus::Missing);
    EXPECT_EQ(result.value.member("a").status(), JsonStatus::Missing);
  }
  // Brackets inside strings do not count as nesting.
  EXPECT_TRUE(parseJson("{\"a\":\"" + deep + "\"}").ok());
}

TEST(JsonTest, SizeCapIsCheckedBeforeParsing) {
  EXPECT_TRUE(parseJson("[1,2]", 5).ok());
  auto result = parseJson("[1,2] ", 5);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("limit"), std::string::npos);
}

// Walks everything a parse produced; under the sanitizers this is where bad memory use shows.
void walk(const JsonValue& value, int depth) {
  ASSERT_LT(depth, 200);
  (void)value.toInt();
  (void)value.toString();
  (void)value.dump();
  for (std::size_t i = 0; i < value.size(); ++i) walk(value.at(i), depth + 1);
  value.forEachMember([&](std::string_view, const JsonValue& member) { walk(member, depth + 1); });
}

TEST(JsonTest, ArbitraryBytesNeverCrash) {
  const std::string seed = R"({"Levels":[{"W":1,"F":"L\u00e9vel"}],"n":-1.5e3,"s":"a\"b"})";
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    std::string text = seed;
    int edits = static_cast<int>(random() % 6) + 1;
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % (text.size() + 1);
      switch (random() % 3) {
        case 0:
          text.insert(at, 1, static_cast<char>(random() % 256));
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = "[]{}\",:0\\u"[random() % 11];
      }
    }
    auto result = parseJson(text);
    if (result.ok()) walk(result.value, 0);
  }
}

}  // namespace
