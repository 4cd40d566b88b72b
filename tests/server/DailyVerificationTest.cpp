// The daily board's verification with the game itself as the verifier: a game played by
// autoplay is accepted as it was recorded, and recordings changed after the game are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "DailyService.h"
#include "DailyStore.h"
#include "scene/web/Web.h"
#include "server/ServerTestSupport.h"
#include "support/DailyGames.h"

namespace server_test {
namespace {

using Json = nlohmann::json;

std::string replaceLine(std::string text, const std::string& start, const std::string& line) {
  const std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return text;
  const std::size_t end = text.find('\n', at + 1);
  return text.replace(at + 1, end - at - 1, line);
}

std::string endLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  return t.substr(t.rfind('\n') + 1);
}

// The end line's score raised by one: "N end DIGEST score S".
std::string raisedByOne(const std::string& text) {
  const std::string end = endLine(text);
  const std::size_t at = end.rfind(' ');
  const int score = std::stoi(end.substr(at + 1));
  std::string out = text.substr(0, text.rfind(end));
  return out + end.substr(0, at + 1) + std::to_string(score + 1) + "\n";
}

int endScore(const std::string& text) {
  const std::string end = endLine(text);
  return std::stoi(end.substr(end.rfind(' ') + 1));
}

TEST(DailyVerification, TheGamesOwnReplayAcceptsAnHonestRecordingAndRefusesChangedOnes) {
  TempDir dir;
  const std::string today = testsupport::utcToday();
  // Played as a player's game is, without an event log.
  const testsupport::DailyGame honest = testsupport::playDaily(dir.path(), today, 3, false, false);
  ASSERT_EQ(honest.exitCode, 0) << honest.output;
  ASSERT_FALSE(honest.recording.empty()) << honest.output;
  const int score = endScore(honest.recording);
  ASSERT_GT(score, 0);

  // Another day's game with today's date written over its own: today's board, other swaps.
  std::string yesterday = "2001-01-01";
  {
    const std::time_t t = std::time(nullptr) - 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    yesterday = text;
  }
  const testsupport::DailyGame other = testsupport::playDaily(dir.path(), yesterday, 3);
  ASSERT_FALSE(other.recording.empty()) << other.output;
  const std::string relabelled = replaceLine(other.recording, "daily ", "daily " + today);

  // Cut short, but with its end line: the game's middle is missing.
  std::string truncated = honest.recording.substr(0, honest.recording.size() / 2);
  truncated = truncated.substr(0, truncated.rfind('\n') + 1) + endLine(honest.recording) + "\n";

  struct Case {
    const char* what;
    std::string recording;
    int claimed;
    const char* state;
    const char* reason;
  };
  const Case cases[] = {
      {"the honest recording", honest.recording, score, "accepted", ""},
      {"its score raised by one", raisedByOne(honest.recording), score + 1, "refused",
       "does not replay as recorded"},
      {"another day's game", relabelled, endScore(relabelled), "refused",
       "does not replay as recorded"},
      {"a truncated file", truncated, score, "refused", "does not replay as recorded"},
  };
  for (const Case& c : cases) {
    TempDir storeDir;
    std::string error;
    auto store = orbserver::DailyStore::open(storeDir.path() / "daily.sqlite3", error);
    ASSERT_TRUE(store) << error;
    orbserver::DailyOptions o;
    o.verifier = ORBELLE_GAME_BINARY;
    o.verifiers = 1;
    o.memoryBytes = 0;  // the sanitizers' shadow memory takes terabytes of address space
    orbserver::DailyService service(o, *store, storeDir.path() / "replays");
    auto post = [&](const scene::WebFormFields& f) {
      const auto r = service.handle("POST", "/daily", "", scene::formEncode(f));
      return Json::parse(r.body, nullptr, false);
    };
    const Json up = post({{"synctype", "dailyupload"},
                          {"appId", "27"},
                          {"phoneType", "android"},
                          {"phoneId", "device1"},
                          {"date", today},
                          {"score", std::to_string(c.claimed)},
                          {"recording", c.recording}});
    ASSERT_EQ(up["state"], "success") << c.what << ": " << up.dump();
    Json you;
    for (int i = 0; i < 3000; ++i) {
      const Json b = post({{"synctype", "dailyboard"},
                           {"appId", "27"},
                           {"phoneType", "android"},
                           {"phoneId", "device1"},
                           {"date", today}});
      you = b["you"];
      if (you["state"] != "pending") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(you["state"], c.state) << c.what << ": " << you.dump();
    EXPECT_NE(you.value("reason", "").find(c.reason), std::string::npos)
        << c.what << ": " << you.dump();
  }
}

}  // namespace
}  // namespace server_test
