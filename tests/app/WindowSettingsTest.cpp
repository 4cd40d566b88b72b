// The window's size rule, the placement kept between runs, and the small file it is kept in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/WindowSettings.h"
#include "scene/host/Window.h"
#include "scene/storage/Files.h"
#include "support/LogCapture.h"

namespace {

// Each row hands fitWindowSize a game size and a display, and window is the size it must return.
struct FitCase {
  scene::ScreenSize display;  // usable area
  scene::ScreenSize game;
  scene::ScreenSize window;
};

// The table fixes the rounding. 92 % of 740 is 680.8, shown as 681, and the width comes from the
// unrounded value: 680.8 * 480 / 800 = 408.48, so 408. When the width limits, all of it is used:
// 400 * 800 / 480 gives 667.
TEST(WindowSize, DisplaysAndTheWindowsTheGameOpensIn) {
  const FitCase cases[] = {
      // A laptop: the 480 x 800 screen would not fit, so it shrinks to 92 % of the height.
      {{1366, 740}, {480, 800}, {408, 681}},
      {{1366, 768}, {480, 800}, {424, 707}},
      // Full HD: room for the design size, not for twice it.
      {{1920, 1040}, {480, 800}, {480, 800}},
      // 4K: the largest whole-number scale that fits.
      {{3840, 2120}, {480, 800}, {960, 1600}},
      {{2560, 1400}, {480, 800}, {480, 800}},
      // A portrait tablet: the width is what limits.
      {{600, 1024}, {480, 800}, {480, 800}},
      {{400, 1024}, {480, 800}, {400, 667}},
      // A wide game screen on a laptop.
      {{1366, 740}, {768, 1024}, {511, 681}},
      // Display unknown: the game's own size.
      {{0, 0}, {480, 800}, {480, 800}},
  };
  for (const FitCase& c : cases) {
    const scene::ScreenSize w = scene::fitWindowSize(c.game, c.display);
    EXPECT_EQ(w.width, c.window.width) << c.display.width << "x" << c.display.height;
    EXPECT_EQ(w.height, c.window.height) << c.display.width << "x" << c.display.height;
    // An unknown display is 0 wide, so these bounds would fail for the correct 480 x 800 answer.
    if (c.display.width > 0) {
      EXPECT_LE(w.width, c.display.width);
      EXPECT_LE(w.height, c.display.height);
    }
  }
}

// The expected placement is compared only when kept is true, so rejected rows leave it empty.
struct PlaceCase {
  const char* what;
  scene::WindowPlacement saved;
  bool kept;
  scene::WindowPlacement expected;
};

// A window is moved just far enough to fit: 740 - 707 puts its top at 33, and 1366 - 424 puts its
// left edge at 942.
TEST(WindowSize, AKeptPlacementIsUsedOnlyWhereItStillFits) {
  // The second display starts at x 1366, where the first ends, so a window at x 1500 is held to
  // the second one's height of 1040, and 100 + 900 fits.
  const std::vector<scene::DisplayArea> displays{{0, 0, 1366, 740}, {1366, 0, 1920, 1040}};
  const PlaceCase cases[] = {
      {"on the first display", {100, 20, 424, 707, false}, true, {100, 20, 424, 707, false}},
      {"fullscreen", {100, 20, 424, 707, true}, true, {100, 20, 424, 707, true}},
      {"its bottom below the display: moved up",
       {100, 50, 424, 707, false},
       true,
       {100, 33, 424, 707, false}},
      {"on the second display", {1500, 100, 960, 900, false}, true, {1500, 100, 960, 900, false}},
      {"too tall for its display: shrunk and kept on it",
       {200, 0, 600, 1000, false},
       true,
       {200, 0, 600, 740, false}},
      {"hanging off the right edge: moved back",
       {1100, 20, 424, 707, false},
       true,
       {942, 20, 424, 707, false}},
      {"on a display that is gone", {4000, 100, 480, 800, false}, false, {}},
      {"title bar above every display", {100, -300, 480, 800, false}, false, {}},
      {"too small", {100, 100, 40, 800, false}, false, {}},
  };
  for (const PlaceCase& c : cases) {
    const auto p = scene::restorablePlacement(c.saved, displays);
    // A wrong answer ends the test here, so the fields below are read only from a placement that
    // was expected.
    ASSERT_EQ(p.has_value(), c.kept) << c.what;
    if (!p) continue;
    EXPECT_EQ(p->x, c.expected.x) << c.what;
    EXPECT_EQ(p->y, c.expected.y) << c.what;
    EXPECT_EQ(p->width, c.expected.width) << c.what;
    EXPECT_EQ(p->height, c.expected.height) << c.what;
    EXPECT_EQ(p->fullscreen, c.expected.fullscreen) << c.what;
  }
}

// GoogleTest builds a new fixture for each test, so every test starts with its own path and no
// settings file.
class WindowSettingsFile : public ::testing::Test {
 protected:
  WindowSettingsFile() {
    // The process id and the test name keep runs that overlap in the shared temp folder apart.
    dir = std::filesystem::temp_directory_path() /
          ("orbelle-window-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left. The folder is not made again
    // here, so a test that needs it must create it or let save do so.
    std::filesystem::remove_all(dir);
    path = (dir / "orbelle" / windowsettings::kFileName).string();
  }
  ~WindowSettingsFile() override {
    // The error_code form reports failure without throwing; an exception leaving a destructor
    // would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::string path;
};

// Covers negative positions, as on a display left of or above the main one, and both values of the
// fullscreen flag.
TEST_F(WindowSettingsFile, RoundTrip) {
  const scene::WindowPlacement cases[] = {
      {120, 64, 424, 707, false}, {-1200, -30, 960, 1600, true}, {0, 0, 160, 160, false}};
  // All three cases use one path, so the second and third saves also prove that an existing file
  // is replaced.
  for (const scene::WindowPlacement& p : cases) {
    ASSERT_TRUE(windowsettings::save(path, p));  // makes the folder the first time
    const auto back = windowsettings::load(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->x, p.x);
    EXPECT_EQ(back->y, p.y);
    EXPECT_EQ(back->width, p.width);
    EXPECT_EQ(back->height, p.height);
    EXPECT_EQ(back->fullscreen, p.fullscreen);
  }
  // Written whole: no temporary file left beside it.
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / "orbelle")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

// Each failed load must give no placement and exactly one log line, whatever the cause.
TEST_F(WindowSettingsFile, MissingOrBrokenGivesTheDefaultsWithOneLine) {
  {
    // The inner scope ends this capture before the loop below starts its own.
    LogCapture log;
    EXPECT_FALSE(windowsettings::load(path).has_value());
    EXPECT_EQ(log.count("window settings"), 1u);
  }
  // The texts go from broken syntax, through a wrong shape or type, to well-formed objects whose
  // width is out of range.
  const char* broken[] = {
      "",
      "{\"x\": 1, \"y\": 2, \"width\": 300",                    // cut off
      "[1, 2, 3]",                                              // no object
      "{\"x\": 1, \"y\": 2, \"width\": 300, \"height\": 400}",  // no flag
      "{\"x\": \"a\", \"y\": 2, \"width\": 300, \"height\": 400, \"fullscreen\": true}",  // text
      "{\"x\": 1.5, \"y\": 2, \"width\": 300, \"height\": 400, \"fullscreen\": true}",
      "{\"x\": 1, \"y\": 2, \"width\": 0, \"height\": 400, \"fullscreen\": false}",
      "{\"x\": 1, \"y\": 2, \"width\": 99999999, \"height\": 400, \"fullscreen\": false}",
      "\x01\x02garbage",
  };
  for (const char* text : broken) {
    ASSERT_TRUE(scene::createFolder((dir / "orbelle").string()));
    ASSERT_TRUE(scene::writeText(path, text));
    // Created after the file is written and anew for each text, so the count of one belongs to
    // this load alone.
    LogCapture log;
    EXPECT_FALSE(windowsettings::load(path).has_value()) << text;
    EXPECT_EQ(log.count("window settings"), 1u) << text;
    // The broken file is left for the next save to replace, not deleted.
    EXPECT_TRUE(scene::fileExists(path));
  }
  // The path still holds the last broken text, so this save has to replace it.
  ASSERT_TRUE(windowsettings::save(path, {10, 20, 300, 400, true}));
  EXPECT_TRUE(windowsettings::load(path).has_value());
}

TEST_F(WindowSettingsFile, AnUnwritableFolderIsReportedNotFatal) {
  // A file where the folder should be.
  std::filesystem::create_directories(dir);
  // A plain file now has the name of the folder that save needs, so the folder cannot be created.
  ASSERT_TRUE(scene::writeText((dir / "orbelle").string(), "not a folder"));
  LogCapture log;
  EXPECT_FALSE(windowsettings::save(path, {10, 20, 300, 400, false}));
  EXPECT_GE(log.count("window settings"), 1u);
}

// The environment belongs to the whole process, so the old values are put back for later tests.
// The checks are EXPECTs, which do not return early, so the restoring code is reached even when
// one fails.
TEST(WindowSettingsPath, FollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. From here on oldXdg
  // only tells whether the variable was set, which an empty copy could not.
  const std::string keepXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string keepHome = oldHome ? oldHome : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(windowsettings::defaultPath(), "/tmp/cfg/orbelle/window.json");
  ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // ignored, as the XDG rules say
  ::setenv("HOME", "/home/player", 1);
  EXPECT_EQ(windowsettings::defaultPath(), "/home/player/.config/orbelle/window.json");
  ::unsetenv("XDG_CONFIG_HOME");
  // HOME is still /home/player, so an unset variable must give the same fallback as a relative
  // one.
  EXPECT_EQ(windowsettings::defaultPath(), "/home/player/.config/orbelle/window.json");
  if (oldXdg)
    ::setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  if (oldHome)
    ::setenv("HOME", keepHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
