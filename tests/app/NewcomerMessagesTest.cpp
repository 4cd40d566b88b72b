// What a player without a desktop meets: one line that says why there is no window and what to
// run instead, and a failing exit status, whether no display is named or SDL would settle for a
// driver that shows nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scene/host/DesktopIdentity.h"
#include "scene/storage/Files.h"

namespace fs = std::filesystem;

namespace {

// One way to have no window. The shell splits env into separate assignments, so "DISPLAY=
// WAYLAND_DISPLAY=" sets both names to empty. The name becomes part of a test name, so it must be
// unique and hold only letters, digits and underscores.
struct Case {
  const char* name;
  const char* env;  // prefix for the command line
  const char* why;  // part of the line
};

// A line break at the very end adds no empty line, so a single message counts as one line with or
// without it.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Its instantiated suite is called Desktops/NoDisplay, which leaves the plain name NoDisplay free
// for the ordinary tests below.
class NoDisplay : public ::testing::TestWithParam<Case> {};

TEST_P(NoDisplay, OneLineAdvisesXvfbOrHeadlessAndTheGameDoesNotStart) {
  const Case c = GetParam();
  const fs::path dir =
      fs::temp_directory_path() / ("orbelle-nodisplay-" + std::to_string(getpid()) + "-" + c.name);
  fs::create_directories(dir);
  const std::string err = (dir / "err").string();
  // The -u options clear what the machine running the tests may have set, then c.env puts back
  // what the case needs. The data folder is only named here, not made, so finding it afterwards
  // would mean that the game made it. The frame limit ends the run if the game starts after all.
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                          c.env + " '" + ORBELLE_GAME_BINARY + "' --data-dir '" +
                          (dir / "data").string() + "' --frames 5 >/dev/null 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  // std::system gives a wait status, not an exit code, and WEXITSTATUS has a meaning only once
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::vector<std::string> lines = linesOf(scene::readText(err).value_or(""));
  ASSERT_EQ(lines.size(), 1u) << scene::readText(err).value_or("");
  EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("xvfb-run"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
  EXPECT_FALSE(fs::exists(dir / "data")) << "nothing is made before the game can start";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, NoDisplay,
    ::testing::Values(Case{"NoneNamed", "", "neither DISPLAY nor WAYLAND_DISPLAY"},
                      Case{"EmptyNames", "DISPLAY= WAYLAND_DISPLAY=", "neither DISPLAY"},
                      Case{"OffscreenDriver", "DISPLAY=:0 SDL_VIDEODRIVER=offscreen",
                           "SDL_VIDEODRIVER=offscreen"},
                      Case{"DummyDriver", "SDL_VIDEODRIVER=dummy", "SDL_VIDEODRIVER=dummy"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(NoDisplay, OnlyDriversThatShowNothingCountAsInvisible) {
  EXPECT_TRUE(scene::isInvisibleVideoDriver("offscreen"));
  EXPECT_TRUE(scene::isInvisibleVideoDriver("dummy"));
  EXPECT_FALSE(scene::isInvisibleVideoDriver("x11"));
  EXPECT_FALSE(scene::isInvisibleVideoDriver("wayland"));
  EXPECT_FALSE(scene::isInvisibleVideoDriver("kmsdrm"));
  // SDL gives a null name while no video driver is initialised, and that does not count as an
  // invisible driver.
  EXPECT_FALSE(scene::isInvisibleVideoDriver(nullptr));
}

TEST(NoDisplay, HeadlessNeedsNoDisplay) {
  const fs::path dir = fs::temp_directory_path() / ("orbelle-headless-" + std::to_string(getpid()));
  // Both hosts are loopback addresses, so the run needs no network.
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + ORBELLE_GAME_BINARY +
                          "' --headless --frames 5 --data-dir '" + dir.string() +
                          "' --server-host http://127.0.0.1:9 --content-host http://127.0.0.1:9 "
                          ">/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
