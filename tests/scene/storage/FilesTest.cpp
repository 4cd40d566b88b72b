#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "scene/storage/Files.h"
#include "support/ServiceTestSupport.h"

using services_test::LogCapture;
using services_test::ScopedEnv;
using services_test::TempDir;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> folderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileNameTest, PlainNamesOnly) {
  struct Case {
    std::string name;
    bool plain;
  };
  const Case cases[] = {
      {"levels.txt", true},
      {"Level12.txt", true},
      {"icon_1.png", true},
      {"..hidden", true},
      {"a..b", true},
      {"", false},
      {".", false},
      {"..", false},
      {"/etc/passwd", false},
      {"../levels.txt", false},
      {"sub/levels.txt", false},
      {"a\\b", false},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {"del\x7f", false},
      {std::string(256, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(scene::isPlainFileName(c.name), c.plain) << c.name;
}

TEST(FileNameTest, ResourceNamesAreRelativePlainParts) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"levels/1.xml", true},     {"Level1.txt", true},
      {"art/gems/red.png", true}, {"", false},
      {"/levels/1.xml", false},   {"levels/../../etc", false},
      {"levels//1.xml", false},   {"levels/", false},
      {"./levels", false},        {"a\\b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scene::isResourceName(c.name), c.ok) << c.name;
}

TEST(DataFolderTest, DefaultFollowsXdgThenHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/tmp/xdg-data");
    EXPECT_EQ(scene::DataFolder::defaultPath(), "/tmp/xdg-data/orbelle");
  }
  ScopedEnv home("HOME", "/home/player");
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv unset("XDG_DATA_HOME", xdg);
    EXPECT_EQ(scene::DataFolder::defaultPath(), "/home/player/.local/share/orbelle");
  }
}

TEST(DataFolderTest, CachePathStaysInsideTheCache) {
  scene::DataFolder data("/data/orbelle/");
  EXPECT_EQ(data.path(), "/data/orbelle");
  EXPECT_EQ(data.cacheFolder(), "/data/orbelle/Resources/");
  EXPECT_EQ(data.cachePath("levels.txt"), "/data/orbelle/Resources/levels.txt");
  LogCapture log;
  EXPECT_EQ(data.cachePath("../prefs.sqlite"), std::nullopt);
  EXPECT_EQ(data.cachePath("/etc/passwd"), std::nullopt);
  EXPECT_TRUE(log.contains(scene::LogLevel::Warning, "refused"));
}

TEST(FilesTest, FoldersAndFiles) {
  TempDir dir;
  const std::string nested = dir.file("a/b/c");
  EXPECT_FALSE(scene::folderExists(nested));
  EXPECT_TRUE(scene::createFolder(nested));
  EXPECT_TRUE(scene::folderExists(nested));
  EXPECT_TRUE(scene::createFolder(nested));  // already there
  EXPECT_FALSE(scene::fileExists(nested));   // a folder is not a file

  ASSERT_TRUE(scene::writeText(nested + "/f.txt", "x"));
  EXPECT_TRUE(scene::fileExists(nested + "/f.txt"));
  EXPECT_FALSE(scene::folderExists(nested + "/f.txt"));
  LogCapture log;
  EXPECT_FALSE(scene::createFolder(nested + "/f.txt/sub"));
  EXPECT_TRUE(scene::deleteFile(nested + "/f.txt"));
  EXPECT_TRUE(scene::deleteFile(nested + "/f.txt"));  // already gone is fine
  EXPECT_FALSE(scene::fileExists(nested + "/f.txt"));
}

TEST(FilesTest, WritesReplaceWholeFilesAndLeaveNoTemporaries) {
  TempDir dir;
  const std::string path = dir.file("icon.png");
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0};
  ASSERT_TRUE(scene::writeAllBytes(path, bytes));
  EXPECT_EQ(scene::readAllBytes(path), bytes);
  ASSERT_TRUE(scene::writeText(path, "shorter"));
  EXPECT_EQ(scene::readText(path), "shorter");
  ASSERT_TRUE(scene::writeText(path, ""));
  EXPECT_EQ(scene::readText(path), "");
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"icon.png"});
}

TEST(FilesTest, StaleTemporariesOfKilledWritesAreSweptAndNothingElse) {
  TempDir dir;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const std::vector<std::string> stale = {".levels.txt.tmp-a1B2c3", ".icon.png.tmp-ZZZZZZ"};
  const std::vector<std::string> kept = {
      ".levels.txt.tmp-young1",  // may be another game's write under way
      "levels.txt",
      "Level21.txt.tmp-abcdef",
      ".tmp-abcdef",
      ".notes.tmp-abc",
      "x.tmp-abcdef"};
  for (const std::string& name : stale) {
    ASSERT_TRUE(scene::writeText(dir.file(name), "half"));
    fs::last_write_time(dir.file(name), old);
  }
  for (const std::string& name : kept) {
    ASSERT_TRUE(scene::writeText(dir.file(name), "whole"));
    if (name != ".levels.txt.tmp-young1") fs::last_write_time(dir.file(name), old);
  }
  EXPECT_EQ(scene::sweepStaleTemporaries(dir.path(), std::chrono::minutes(10)), 2);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderEntries(dir.path()), expected);
  EXPECT_EQ(scene::sweepStaleTemporaries(dir.file("missing"), std::chrono::minutes(10)), 0);
}

TEST(FilesTest, FailedWritesAreReportedAndChangeNothing) {
  TempDir dir;
  LogCapture log;
  EXPECT_FALSE(scene::writeText(dir.file("missing/levels.txt"), "x"));
  EXPECT_FALSE(scene::writeText(dir.path() + "/", "x"));
  EXPECT_TRUE(log.contains(scene::LogLevel::Error, "cannot write"));
  EXPECT_TRUE(folderEntries(dir.path()).empty());
}

TEST(FilesTest, ReadsRespectTheCap) {
  TempDir dir;
  const std::string path = dir.file("big.txt");
  ASSERT_TRUE(scene::writeText(path, std::string(100, 'a')));
  EXPECT_EQ(scene::readText(path, 100)->size(), 100u);
  LogCapture log;
  EXPECT_EQ(scene::readText(path, 99), std::nullopt);
  EXPECT_TRUE(log.contains(scene::LogLevel::Warning, "larger than 99"));
  EXPECT_EQ(scene::readAllBytes(dir.file("none")), std::nullopt);
  EXPECT_EQ(scene::readAllBytes(dir.path()), std::nullopt);  // a folder
}

// A writer killed at any moment leaves either the old or the new content, never a mix. Several
// rounds kill it at different moments.
TEST(FilesTest, KilledWriterLeavesOneWholeVersion) {
  TempDir dir;
  const std::string path = dir.file("levels.txt");
  const std::string first(4 << 20, 'A');
  const std::string second(2 << 20, 'B');
  ASSERT_TRUE(scene::writeText(path, first));
  for (int delayMs : {0, 3, 7, 15, 30}) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(started[0]);
      char c = 1;
      if (::write(started[1], &c, 1) != 1) ::_exit(1);
      for (int i = 0;; ++i) scene::writeText(path, i % 2 == 0 ? second : first);
    }
    ::close(started[1]);
    char c = 0;
    ASSERT_EQ(::read(started[0], &c, 1), 1);
    ::usleep(static_cast<useconds_t>(delayMs * 1000 + 500));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(started[0]);
    auto text = scene::readText(path, 8u << 20);
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(*text == first || *text == second) << "size " << text->size();
  }
}

TEST(ResourceTest, RootFromEnvironmentOrNextToTheBinary) {
  TempDir dir;
  {
    ScopedEnv env("ORBELLE_RESOURCES", dir.path().c_str());
    EXPECT_EQ(scene::findResourceRoot(), dir.path());
  }
  // The test binary sits in a subfolder of the build tree, whose resources/ is one level up.
  ScopedEnv env("ORBELLE_RESOURCES", nullptr);
  std::string found = scene::findResourceRoot();
  ASSERT_FALSE(found.empty());
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent(found, ORBELLE_RESOURCE_DIR, ec)) << found;
}

// Beside the executable first (build tree, then an installed tree wherever it was moved), then
// where the build installs, then the system's folders; each folder once, and all of them named
// in the message for a game that finds none.
TEST(ResourceTest, SearchPathGoesFromTheExecutableOutwards) {
  const std::vector<std::string> path = scene::resourceSearchPath();
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
  ASSERT_GE(path.size(), 4u);
  EXPECT_EQ(path[0], (exe / "resources").lexically_normal().string());
  EXPECT_EQ(path[1], (exe / ".." / "resources").lexically_normal().string());
  EXPECT_NE(std::find(path.begin(), path.end(),
                      (exe / ".." / "share" / "orbelle").lexically_normal().string()),
            path.end());
  EXPECT_EQ(path.back(), "/usr/share/orbelle");
  for (size_t i = 0; i < path.size(); ++i)
    for (size_t j = i + 1; j < path.size(); ++j) EXPECT_NE(path[i], path[j]);
  const std::string said = scene::describeResourceSearch();
  for (const std::string& folder : path) EXPECT_NE(said.find(folder), std::string::npos) << folder;
  EXPECT_NE(said.find("ORBELLE_RESOURCES"), std::string::npos);
}

TEST(ResourceTest, ReadsByNameAndRefusesEscapes) {
  TempDir dir;
  ASSERT_TRUE(scene::createFolder(dir.file("root/levels")));
  ASSERT_TRUE(scene::writeText(dir.file("root/levels/Level1.txt"), "<cells/>"));
  ASSERT_TRUE(scene::writeText(dir.file("secret.txt"), "no"));
  std::string previous = scene::resourceRoot();
  scene::setResourceRoot(dir.file("root"));

  EXPECT_EQ(scene::resourcePath("levels/Level1.txt"), dir.file("root/levels/Level1.txt"));
  EXPECT_EQ(scene::readResourceText("levels/Level1.txt"), "<cells/>");
  LogCapture log;
  EXPECT_EQ(scene::readResourceText("levels/Level99.txt"), std::nullopt);
  EXPECT_EQ(scene::readResourceText("../secret.txt"), std::nullopt);
  EXPECT_EQ(scene::resourcePath("/etc/passwd"), std::nullopt);
  EXPECT_TRUE(log.contains(scene::LogLevel::Warning, "Level99"));

  scene::setResourceRoot(previous);
}

}  // namespace
