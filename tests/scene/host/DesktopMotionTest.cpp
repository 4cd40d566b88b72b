// The desktop's animations switch through GIO: with GNOME's interface schema installed and
// GSettings kept in memory (no desktop session), the switch reads as its default, on. The game
// asks a helper process for it, which answers with one character.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scene/host/DesktopMotion.h"

namespace {

using Answer = scene::DesktopMotionQuery::Answer;

bool gioHere() {
  return std::filesystem::exists(
             "/usr/share/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml") &&
         std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libgio-2.0.so.0");
}

// The first answer, polled as the game's frames do; None if none comes within 20 s.
Answer firstAnswer(scene::DesktopMotionQuery& query) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (const Answer a = query.poll(); a != Answer::None) return a;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Answer::None;
}

TEST(DesktopMotion, ReadsGnomesAnimationsSwitchWhereTheSchemaIsInstalled) {
  if (!gioHere()) GTEST_SKIP() << "no GIO or no GNOME interface schema here";
  // Before GIO's first use in this process: no session bus, no dconf.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  const std::optional<bool> on = scene::desktopAnimationsEnabled();
  ASSERT_TRUE(on.has_value());
  EXPECT_TRUE(*on);
  EXPECT_EQ(scene::desktopAnimationsEnabled(), on) << "a second read the same";
}

TEST(DesktopMotion, TheGameItselfAnswersAsTheHelper) {
  if (!gioHere()) GTEST_SKIP() << "no GIO or no GNOME interface schema here";
  setenv("GSETTINGS_BACKEND", "memory", 1);  // inherited by the helper
  scene::DesktopMotionQuery query({ORBELLE_GAME_BINARY, "--desktop-motion"});
  EXPECT_EQ(firstAnswer(query), Answer::On);
  EXPECT_EQ(query.poll(), Answer::None) << "the answer is given once";
}

TEST(DesktopMotion, TakesWhatTheHelperWrites) {
  struct Case {
    const char* script;
    Answer answer;
  };
  const Case cases[] = {
      {"printf 1", Answer::On},
      {"printf 0", Answer::Off},
      {"printf -", Answer::NoSay},
      {"exit 0", Answer::NoSay},
      {"printf x", Answer::NoSay},
      {"kill -9 $$", Answer::NoSay},
      {"sleep 0.2; printf 0", Answer::Off},
  };
  for (const Case& c : cases) {
    scene::DesktopMotionQuery query({"/bin/sh", "-c", c.script});
    EXPECT_EQ(firstAnswer(query), c.answer) << c.script;
    EXPECT_EQ(query.poll(), Answer::None) << c.script;
  }
}

TEST(DesktopMotion, AHelperStillReadingIsEndedWithTheQuery) {
  const std::string pidFile = ::testing::TempDir() + "motion-helper.pid";
  std::filesystem::remove(pidFile);
  {
    scene::DesktopMotionQuery query(
        {"/bin/sh", "-c", "echo $$ > '" + pidFile + "'; exec sleep 30"});
    while (!std::filesystem::exists(pidFile) || std::filesystem::file_size(pidFile) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(query.poll(), Answer::None);
  }
  pid_t child = 0;
  std::ifstream(pidFile) >> child;
  ASSERT_GT(child, 0);
  // Gone and reaped by the query: no such process, not even a zombie.
  EXPECT_NE(::kill(child, 0), 0);
  EXPECT_EQ(errno, ESRCH);
  std::filesystem::remove(pidFile);
}

TEST(DesktopMotion, AHelperThatCannotStartLeavesTheReadInPlace) {
  if (!gioHere()) GTEST_SKIP() << "no GIO or no GNOME interface schema here";
  setenv("GSETTINGS_BACKEND", "memory", 1);
  scene::DesktopMotionQuery query({"/nonexistent/orbelle", "--desktop-motion"});
  EXPECT_EQ(query.poll(), Answer::On);
  EXPECT_EQ(query.poll(), Answer::None);
}

}  // namespace
