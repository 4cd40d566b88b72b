// How the SQLite store copes with a disk, file or folder it cannot use: only damage moves a file,
// the player is told once, and no saved value is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/storage/Files.h"
#include "scene/storage/Prefs.h"
#include "support/ServiceTestSupport.h"

using scene::SqlitePreferences;
using scene::StoreNotice;
using services_test::LogCapture;
using services_test::TempDir;

namespace {

constexpr uid_t kNobody = 65534;

// File modes do not bind root. As root, the scope runs with the effective user and group of
// "nobody", who then owns `folder`; as anyone else it changes nothing.
class AsOrdinaryUser {
 public:
  explicit AsOrdinaryUser(const std::string& folder) {
    if (::geteuid() != 0) {
      ok_ = true;
      return;
    }
    if (::chown(folder.c_str(), kNobody, kNobody) != 0 || ::setegid(kNobody) != 0) return;
    if (::seteuid(kNobody) != 0) {
      if (::setegid(0) != 0) std::abort();
      return;
    }
    switched_ = ok_ = true;
  }
  ~AsOrdinaryUser() {
    if (switched_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool switched_ = false;
};

// A fault that lasts until end().
class Fault {
 public:
  virtual ~Fault() = default;
  virtual void end() = 0;
};

// No file may grow while it lasts: to SQLite this is a full disk (ENOSPC and EFBIG fail the same
// writes), and it needs no root and no small file system.
class FilesCannotGrow : public Fault {
 public:
  FilesCannotGrow() {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FilesCannotGrow() override { end(); }
  void end() override {
    if (ended_) return;
    ended_ = true;
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  sighandler_t oldSignal_ = SIG_DFL;
  bool ended_ = false;
};

// Another process holds an exclusive lock on bytes of a file (length 0: to the end, however far
// it grows), as a program that has the store open exclusively, or is writing to it, does.
class LockedByAnotherProcess : public Fault {
 public:
  static constexpr off_t kWholeFile[2] = {0, 0};
  // The write lock of a WAL store's -shm file (SQLite's file format: byte 120).
  static constexpr off_t kWalWriteLock[2] = {120, 1};

  LockedByAnotherProcess(const std::string& path, const off_t (&range)[2]) {
    int locked[2];
    int release[2];
    if (::pipe(locked) != 0 || ::pipe(release) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(locked[0]);
      ::close(release[1]);
      int fd = ::open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = range[0];
      lock.l_len = range[1];
      const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
      if (::write(locked[1], &ok, 1) != 1) ::_exit(1);
      char ignored;
      while (::read(release[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(locked[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 'n';
    locked_ = ::read(locked[0], &ok, 1) == 1 && ok == 'y';
    ::close(locked[0]);
  }
  ~LockedByAnotherProcess() override { end(); }
  void end() override {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  bool locked() const { return locked_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

class ModeChange : public Fault {
 public:
  ModeChange(std::string path, mode_t during, mode_t after)
      : path_(std::move(path)), after_(after) {
    ::chmod(path_.c_str(), during);
  }
  ~ModeChange() override { end(); }
  void end() override {
    if (!ended_) ::chmod(path_.c_str(), after_);
    ended_ = true;
  }

 private:
  std::string path_;
  mode_t after_;
  bool ended_ = false;
};

// The data folder's place is taken by a file until end() removes it.
class FolderIsAFile : public Fault {
 public:
  explicit FolderIsAFile(std::string folder) : folder_(std::move(folder)) {
    scene::writeText(folder_, "not a folder");
  }
  void end() override { std::filesystem::remove(folder_); }

 private:
  std::string folder_;
};

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  auto bytes = scene::readAllBytes(path, 64u * 1024u * 1024u);
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

std::vector<std::string> setAside(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().find(".corrupt") != std::string::npos) {
      out.push_back(entry.path().string());
    }
  }
  return out;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Paths {
  std::string folder;
  std::string file;
};

struct StartFault {
  const char* name;
  const char* problem;  // what problem() says, and the notice with it
  bool savedBefore;     // a store with values exists when the fault starts
  bool readable;        // those values can be read while the fault lasts
  std::function<std::unique_ptr<Fault>(const Paths&)> begin;
};

void PrintTo(const StartFault& fault, std::ostream* out) {
  *out << fault.name;
}

class StoreFaultAtOpenTest : public ::testing::TestWithParam<StartFault> {};

// The fault is there when the store opens. Nothing is moved, the player is told once, and every
// value saved before or held during the fault is in the store once the fault has cleared.
TEST_P(StoreFaultAtOpenTest, NothingIsMovedThePlayerIsToldOnceAndNothingIsLost) {
  const StartFault& fault = GetParam();
  TempDir dir;
  AsOrdinaryUser user(dir.path());
  if (!user.ok()) GTEST_SKIP() << "cannot run as an ordinary user, so file modes would not bite";
  const Paths paths{dir.file("data"), dir.file("data/prefs.sqlite")};
  if (fault.savedBefore) {
    SqlitePreferences store(paths.file);
    ASSERT_TRUE(store.persistent());
    store.setString("levelScoreString", "950|730|0|0|0|0");
    store.setInt("GemNum", 12);
  }
  const auto savedBytes = fileBytes(paths.file);

  std::unique_ptr<Fault> during = fault.begin(paths);
  {
    LogCapture log;
    std::optional<SqlitePreferences> store(std::in_place, paths.file);
    store->setInt("GemNum", 13);  // a save while the fault lasts
    store->setString("PhoneName", "held");
    const bool savedDuringFault = store->persistent();
    std::optional<StoreNotice> notice = store->takeNotice();
    store->setInt("Rated", 1);
    std::optional<StoreNotice> second = store->takeNotice();
    const std::string problem = store->problem();
    const std::string readBack = store->getString("levelScoreString");
    const std::int32_t gems = store->getInt("GemNum");
    const auto bytesDuringFault = fileBytes(paths.file);
    during->end();

    EXPECT_FALSE(savedDuringFault);
    EXPECT_EQ(problem, fault.problem);
    EXPECT_EQ(store->movedAsidePath(), "");
    EXPECT_EQ(setAside(paths.folder), std::vector<std::string>{});
    EXPECT_EQ(bytesDuringFault, savedBytes) << "the store file was changed";
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->title, "Progress not saved");
    EXPECT_TRUE(contains(notice->text, fault.problem)) << notice->text;
    EXPECT_TRUE(contains(notice->text, paths.file)) << notice->text;
    EXPECT_FALSE(second.has_value()) << "told twice: " << second->text;
    EXPECT_TRUE(log.contains(scene::LogLevel::Error, paths.file));
    EXPECT_EQ(readBack, fault.readable && fault.savedBefore ? "950|730|0|0|0|0" : "");
    EXPECT_EQ(gems, 13) << "this run's values are kept in memory";

    // The fault has cleared: the next save writes what was held, unless the run never read
    // the saved values, whose file it then leaves as it was.
    store->setInt("LastTimes", 77);
    EXPECT_EQ(store->persistent(), fault.readable);
    EXPECT_FALSE(store->takeNotice().has_value());
    store.reset();
  }

  SqlitePreferences reopened(paths.file);
  EXPECT_TRUE(reopened.persistent());
  EXPECT_EQ(reopened.movedAsidePath(), "");
  if (fault.savedBefore) {
    EXPECT_EQ(reopened.getString("levelScoreString"), "950|730|0|0|0|0");
  }
  if (fault.readable) {
    EXPECT_EQ(reopened.getInt("GemNum"), 13);
    EXPECT_EQ(reopened.getString("PhoneName"), "held");
    EXPECT_EQ(reopened.getInt("Rated"), 1);
    EXPECT_EQ(reopened.getInt("LastTimes"), 77);
  } else {
    EXPECT_EQ(reopened.getInt("GemNum"), 12);
    EXPECT_FALSE(reopened.hasKey("PhoneName"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreFaultAtOpenTest,
    ::testing::Values(
        StartFault{"DiskFull", "the disk is full", true, true,
                   [](const Paths&) { return std::make_unique<FilesCannotGrow>(); }},
        StartFault{"ReadOnlyFile", "the save file is read-only", true, true,
                   [](const Paths& p) { return std::make_unique<ModeChange>(p.file, 0444, 0644); }},
        StartFault{
            "ReadOnlyFolder", "the save folder is read-only", true, true,
            [](const Paths& p) { return std::make_unique<ModeChange>(p.folder, 0555, 0755); }},
        StartFault{"FolderIsAFile", "the save folder cannot be used", false, true,
                   [](const Paths& p) { return std::make_unique<FolderIsAFile>(p.folder); }},
        StartFault{"Busy", "another program is using the save file", true, false,
                   [](const Paths& p) -> std::unique_ptr<Fault> {
                     auto lock = std::make_unique<LockedByAnotherProcess>(
                         p.file, LockedByAnotherProcess::kWholeFile);
                     EXPECT_TRUE(lock->locked());
                     return lock;
                   }}),
    [](const auto& row) { return std::string(row.param.name); });

// A store found read-only is read without SQLite's read-write open, which would leave -wal and
// -shm files with the store's read-only mode behind; ones an earlier run left get the store's
// mode back, or every save would fail after the store's own mode is put back.
TEST(StoreReadOnlyTest, NoReadOnlySideFileStopsSavesOnceTheModeIsBack) {
  TempDir dir;
  AsOrdinaryUser user(dir.path());
  if (!user.ok()) GTEST_SKIP() << "cannot run as an ordinary user, so file modes would not bite";
  const std::string path = dir.file("prefs.sqlite");
  {
    SqlitePreferences store(path);
    store.setInt("GemNum", 12);
  }
  ::chmod(path.c_str(), 0444);
  {
    SqlitePreferences store(path);
    store.setInt("GemNum", 13);
    EXPECT_EQ(store.problem(), "the save file is read-only");
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    EXPECT_TRUE(!scene::fileExists(path + suffix) ||
                ::faccessat(AT_FDCWD, (path + suffix).c_str(), W_OK, AT_EACCESS) == 0)
        << suffix << " left read-only";
  }
  ::chmod(path.c_str(), 0644);
  // What an older run left: a -shm file made while the store was read-only.
  ASSERT_TRUE(scene::writeAllBytes(path + "-shm", std::vector<std::uint8_t>(32768, 0)));
  ::chmod((path + "-shm").c_str(), 0444);
  LogCapture log;
  {
    SqlitePreferences store(path);
    EXPECT_TRUE(store.persistent()) << store.problem();
    EXPECT_EQ(store.getInt("GemNum"), 12) << "the read-only run's value was never written";
    store.setInt("GemNum", 14);
    EXPECT_TRUE(store.persistent()) << store.problem();
  }
  EXPECT_TRUE(log.contains(scene::LogLevel::Warning, path + "-shm was left read-only"));
  EXPECT_EQ(SqlitePreferences(path).getInt("GemNum"), 14);
}

struct RunFault {
  const char* name;
  const char* problem;
  std::function<std::unique_ptr<Fault>(const Paths&)> begin;
};

void PrintTo(const RunFault& fault, std::ostream* out) {
  *out << fault.name;
}

class StoreFaultMidRunTest : public ::testing::TestWithParam<RunFault> {};

// The store opened well and a later save fails: that save is held, the player is told once, and
// the first save after the fault clears writes everything held in one go.
TEST_P(StoreFaultMidRunTest, AFailedSaveIsHeldToldOnceAndWrittenWhenItCan) {
  const RunFault& fault = GetParam();
  TempDir dir;
  const Paths paths{dir.file("data"), dir.file("data/prefs.sqlite")};
  std::optional<SqlitePreferences> store(std::in_place, paths.file);
  store->setInt("GemNum", 12);
  ASSERT_TRUE(store->persistent());
  ASSERT_FALSE(store->takeNotice().has_value());

  std::unique_ptr<Fault> during = fault.begin(paths);
  LogCapture log;
  {
    scene::PreferenceStore::Batch level(*store);
    store->setString("levelStarString", "1|0|0|0|0|0");
    store->setString("levelScoreString", "950|0|0|0|0|0");
  }
  const bool savedDuringFault = store->persistent();
  const std::string problem = store->problem();
  std::optional<StoreNotice> notice = store->takeNotice();
  store->setInt("GemNum", 13);
  std::optional<StoreNotice> second = store->takeNotice();
  const std::string stars = store->getString("levelStarString");
  during->end();

  EXPECT_FALSE(savedDuringFault);
  EXPECT_EQ(problem, fault.problem);
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->title, "Progress not saved");
  EXPECT_TRUE(contains(notice->text, fault.problem)) << notice->text;
  EXPECT_FALSE(second.has_value()) << "told twice: " << second->text;
  EXPECT_EQ(stars, "1|0|0|0|0|0");
  EXPECT_TRUE(log.contains(scene::LogLevel::Error, "failed"));

  store->setInt("LastTimes", 77);
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(store->problem(), "");
  EXPECT_TRUE(log.contains(scene::LogLevel::Info, "works again"));
  store.reset();

  SqlitePreferences reopened(paths.file);
  EXPECT_EQ(setAside(paths.folder), std::vector<std::string>{});
  EXPECT_EQ(reopened.getString("levelStarString"), "1|0|0|0|0|0");
  EXPECT_EQ(reopened.getString("levelScoreString"), "950|0|0|0|0|0");
  EXPECT_EQ(reopened.getInt("GemNum"), 13);
  EXPECT_EQ(reopened.getInt("LastTimes"), 77);
}

// A fault that comes back after saving worked again is news to the player: told again, once.
TEST_P(StoreFaultMidRunTest, ASecondFailureAfterARecoveryIsToldAgain) {
  const RunFault& fault = GetParam();
  TempDir dir;
  const Paths paths{dir.file("data"), dir.file("data/prefs.sqlite")};
  SqlitePreferences store(paths.file);
  store.setInt("GemNum", 12);
  ASSERT_TRUE(store.persistent());
  LogCapture log;

  std::vector<bool> told;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    {
      std::unique_ptr<Fault> during = fault.begin(paths);
      store.setInt("GemNum", 12 + round);
      EXPECT_FALSE(store.persistent());
      const std::optional<StoreNotice> notice = store.takeNotice();
      told.push_back(notice.has_value());
      if (notice) {
        EXPECT_TRUE(contains(notice->text, fault.problem)) << notice->text;
      }
    }
    store.setInt("LastTimes", round);  // the fault has cleared
    EXPECT_TRUE(store.persistent()) << store.problem();
    EXPECT_FALSE(store.takeNotice().has_value());
  }
  EXPECT_EQ(told, (std::vector<bool>{true, true}));
  EXPECT_EQ(SqlitePreferences(paths.file).getInt("GemNum"), 14);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreFaultMidRunTest,
    // Past the file size limit, writes fail with EFBIG, which SQLite reports as an I/O error
    // (on a full disk ENOSPC makes it SQLITE_FULL): the I/O error case.
    ::testing::Values(RunFault{"WriteFails", "the disk reported a read or write error",
                               [](const Paths&) { return std::make_unique<FilesCannotGrow>(); }},
                      RunFault{"Busy", "another program is using the save file",
                               [](const Paths& p) -> std::unique_ptr<Fault> {
                                 auto lock = std::make_unique<LockedByAnotherProcess>(
                                     p.file + "-shm", LockedByAnotherProcess::kWalWriteLock);
                                 EXPECT_TRUE(lock->locked());
                                 return lock;
                               }}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
