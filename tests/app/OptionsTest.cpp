#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "scene/storage/Files.h"

namespace {

// exitCode is empty where the game should go on to start. check is null in the rows that end with
// an exit code, and their options are not looked at.
struct Row {
  std::vector<std::string> args;
  std::optional<int> exitCode;
  std::function<bool(const AppOptions&)> check;
};

TEST(Options, ParseTable) {
  const std::vector<Row> rows = {
      {{},
       std::nullopt,
       [](const AppOptions& o) {
         return o.dataDir.empty() && o.screen.width == 480 && o.screen.height == 800 &&
                !o.headless && !o.frames && !o.debug && o.links.moreGames.empty() &&
                o.links.faceBook.empty() && o.links.feedBack.empty() && o.links.store.empty();
       }},
      {{"--data-dir", "/tmp/x", "--screen", "720x1280", "--headless", "--frames", "30", "--seed",
        "7", "--debug", "--renderer", "software"},
       std::nullopt,
       [](const AppOptions& o) {
         return o.dataDir == "/tmp/x" && o.screen.width == 720 && o.screen.height == 1280 &&
                o.headless && o.frames == 30u && o.seed == 7u && o.debug &&
                o.renderer == scene::RendererKind::Software;
       }},
      {{"--server-host", "http://127.0.0.1/", "--content-host", "http://127.0.0.1:7539/"},
       std::nullopt,
       [](const AppOptions& o) {
         return o.serverHost == "http://127.0.0.1/" && o.contentHost == "http://127.0.0.1:7539/" &&
                o.syncPort.empty();
       }},
      {{"--sync-port", "17538"},
       std::nullopt,
       [](const AppOptions& o) { return o.syncPort == "17538"; }},
      {{"--sync-port", "0"}, 2, nullptr},
      {{"--sync-port", "65536"}, 2, nullptr},
      {{"--sync-port", "x1"}, 2, nullptr},
      {{"--sync-port"}, 2, nullptr},
      {{"--record", "r.rec", "--sync-port", "7538"}, 2, nullptr},
      {{"--link-more-games", "https://a.example/games", "--link-facebook", "http://b.example/",
        "--link-feedback", "https://c.example/f", "--link-store", "https://s.example/?id="},
       std::nullopt,
       [](const AppOptions& o) {
         return o.links.moreGames == "https://a.example/games" &&
                o.links.faceBook == "http://b.example/" &&
                o.links.feedBack == "https://c.example/f" &&
                o.links.store == "https://s.example/?id=";
       }},
      {{"--help"}, 0, nullptr},
      {{"--version"}, 0, nullptr},
      {{"--bogus"}, 2, nullptr},
      {{"--screen", "480"}, 2, nullptr},
      {{"--screen", "8x8"}, 2, nullptr},
      // The least screen the game lays out on, and one pixel less either way.
      {{"--screen", "320x480"},
       std::nullopt,
       [](const AppOptions& o) { return o.screen.width == 320 && o.screen.height == 480; }},
      {{"--screen", "319x480"}, 2, nullptr},
      {{"--screen", "320x479"}, 2, nullptr},
      {{"--screen", "100x100"}, 2, nullptr},
      {{"--screen", "8193x1000"}, 2, nullptr},
      // Wider than tall would be drawn stretched.
      {{"--screen", "800x480"}, 2, nullptr},
      {{"--frames", "0"}, 2, nullptr},
      {{"--frames"}, 2, nullptr},
      {{"--seed", "-1"}, 2, nullptr},
      {{"--renderer", "fast"}, 2, nullptr},
      {{"--data-dir", ""}, 2, nullptr},
      // Links are web addresses only: nothing else is handed to the desktop's opener.
      {{"--link-more-games", "file:///etc/passwd"}, 2, nullptr},
      {{"--link-feedback", "-x"}, 2, nullptr},
      {{"--link-store", "https://s.example/a b"}, 2, nullptr},
      {{"--link-facebook"}, 2, nullptr},
      {{"--headless", "--autoplay", "1-20", "--repeat", "100", "--event-log", "e.log"},
       std::nullopt,
       [](const AppOptions& o) {
         return o.autoplay == std::pair{1, 20} && o.rounds == 100 && o.eventLog == "e.log";
       }},
      {{"--autoplay", "3-4"}, std::nullopt, [](const AppOptions& o) { return o.rounds == 1; }},
      {{"--autoplay", "1-2", "--record", "r.rec"},
       std::nullopt,
       [](const AppOptions& o) { return o.record == "r.rec" && o.replay.empty() && !o.headless; }},
      // A replay is played headless, whether or not it is asked for.
      {{"--replay", "r.rec"},
       std::nullopt,
       [](const AppOptions& o) { return o.replay == "r.rec" && o.headless; }},
      {{"--repeat", "3"}, 2, nullptr},
      {{"--autoplay", "1-2", "--repeat", "0"}, 2, nullptr},
      {{"--autoplay", "1-2", "--repeat", "100001"}, 2, nullptr},
      {{"--event-log"}, 2, nullptr},
      {{"--record", ""}, 2, nullptr},
      {{"--replay", "r.rec", "--autoplay", "1-2"}, 2, nullptr},
      {{"--replay", "r.rec", "--record", "s.rec"}, 2, nullptr},
      {{"--replay", "r.rec", "--check-levels"}, 2, nullptr},
      {{"--record", "r.rec", "--content-host", "http://127.0.0.1:7539/"}, 2, nullptr},
      {{"--replay", "r.rec", "--server-host", "http://127.0.0.1/"}, 2, nullptr},
      {{"--edit"}, std::nullopt, [](const AppOptions& o) { return o.edit == std::string(); }},
      {{"--edit", "a.txt", "--seed", "2"},
       std::nullopt,
       [](const AppOptions& o) { return o.edit == std::string("a.txt") && o.seed == 2u; }},
      {{"--edit", "a.txt", "--autoplay", "1-2"}, 2, nullptr},
      {{"--make-pack"}, 2, nullptr},
      {{"--make-pack", "pack"},
       std::nullopt,
       [](const AppOptions& o) { return o.makePack == "pack"; }},
  };
  for (const Row& row : rows) {
    std::string joined;
    for (const auto& a : row.args) joined += a + " ";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const ParseResult r = parseOptions(row.args);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.exitCode, row.exitCode) << joined;
    if (row.check) {
      EXPECT_TRUE(row.check(r.options)) << joined;
    }
  }
}

TEST(Options, HelpListsEveryOptionThePlayerMayUse) {
  testing::internal::CaptureStdout();
  parseOptions({"--help"});
  const std::string help = testing::internal::GetCapturedStdout();
  for (const char* opt :
       {"--data-dir",   "--screen",       "--headless",        "--frames",        "--screenshot",
        "--seed",       "--debug",        "--developer",       "--renderer",      "--server-host",
        "--sync-port",  "--content-host", "--link-more-games", "--link-facebook", "--link-feedback",
        "--link-store", "--autoplay",     "--repeat",          "--event-log",     "--record",
        "--replay",     "--check-levels", "--plays",           "--edit",          "--make-pack"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

// The message has to name both sizes, the one refused and the least one allowed, so the player
// knows what to type instead.
TEST(Options, TooSmallAScreenIsRefusedWithTheLeast) {
  testing::internal::CaptureStderr();
  const ParseResult r = parseOptions({"--screen", "100x100"});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(err.find("100x100"), std::string::npos) << err;
  EXPECT_NE(err.find("320x480"), std::string::npos) << err;
}

// The folders depend on the machine, so the expected paths are asked for at run time and the help
// has to show those in effect.
TEST(Options, HelpNamesTheDataAndResourceFolders) {
  testing::internal::CaptureStdout();
  parseOptions({"--help"});
  const std::string help = testing::internal::GetCapturedStdout();
  EXPECT_NE(help.find(scene::DataFolder::defaultPath()), std::string::npos) << help;
  const std::string resources = scene::findResourceRoot();
  // An empty path would be found in any text, and the check after it would prove nothing.
  ASSERT_FALSE(resources.empty());
  EXPECT_NE(help.find(resources), std::string::npos) << help;
}

}  // namespace
