#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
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

using scene::MemoryPreferences;
using scene::PreferenceStore;
using scene::SqlitePreferences;
using services_test::LogCapture;
using services_test::TempDir;

namespace {

// The same behaviour is asked of both stores.
class PreferenceStoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<PreferenceStore> make() {
    if (std::string(GetParam()) == "memory") return std::make_unique<MemoryPreferences>();
    return std::make_unique<SqlitePreferences>(dir.file(SqlitePreferences::kFileName));
  }
  TempDir dir;
};

TEST_P(PreferenceStoreTest, ReadsBackWhatWasWritten) {
  auto store = make();
  store->setInt("gems", 42);
  store->setInt("low", -2147483647 - 1);
  store->setString("lStarString", "3|2|0|0|0|0");
  store->setString("empty", "");
  store->setString("quote'; DROP TABLE prefs; --", std::string("a\0b", 3));

  EXPECT_EQ(store->getInt("gems"), 42);
  EXPECT_EQ(store->getInt("low"), -2147483647 - 1);
  EXPECT_EQ(store->getString("lStarString"), "3|2|0|0|0|0");
  EXPECT_TRUE(store->hasKey("empty"));
  EXPECT_EQ(store->getString("empty", "default"), "");
  EXPECT_EQ(store->getString("quote'; DROP TABLE prefs; --"), std::string("a\0b", 3));
  EXPECT_EQ(store->getInt("gems"), 42);  // the table is still there
}

TEST_P(PreferenceStoreTest, MissingOrOtherTypeGivesTheDefault) {
  auto store = make();
  store->setInt("number", 7);
  store->setString("text", "12");

  EXPECT_EQ(store->getInt("absent", -1), -1);
  EXPECT_EQ(store->getString("absent", "none"), "none");
  EXPECT_EQ(store->getString("number", "none"), "none");
  EXPECT_EQ(store->getInt("text", -1), -1);  // a numeric text stays a text
  EXPECT_FALSE(store->hasKey("absent"));

  store->setString("number", "now text");
  EXPECT_EQ(store->getInt("number", -5), -5);
  EXPECT_EQ(store->getString("number"), "now text");
}

TEST_P(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
  auto store = make();
  store->setInt("a", 1);
  store->setInt("b", 2);
  store->setString("c", "3");
  store->deleteKey("a");
  store->deleteKey("never there");
  EXPECT_FALSE(store->hasKey("a"));
  EXPECT_EQ(store->getInt("b"), 2);
  store->deleteAll();
  EXPECT_FALSE(store->hasKey("b"));
  EXPECT_FALSE(store->hasKey("c"));
  store->setInt("a", 9);
  EXPECT_EQ(store->getInt("a"), 9);
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreTest, ::testing::Values("memory", "sqlite"));

TEST(SqlitePreferencesTest, SurvivesCloseAndReopen) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  {
    SqlitePreferences store(path);
    ASSERT_TRUE(store.persistent());
    store.setInt("unlock_level", 5);
    store.setString("PName", "Zo\xC3\xAB");
    store.setInt("gone", 1);
    store.deleteKey("gone");
  }
  SqlitePreferences reopened(path);
  EXPECT_TRUE(reopened.persistent());
  EXPECT_EQ(reopened.movedAsidePath(), "");
  EXPECT_EQ(reopened.getInt("unlock_level"), 5);
  EXPECT_EQ(reopened.getString("PName"), "Zo\xC3\xAB");
  EXPECT_FALSE(reopened.hasKey("gone"));
}

TEST(SqlitePreferencesTest, CreatesTheDataFolder) {
  TempDir dir;
  SqlitePreferences store(dir.file("nested/data/prefs.sqlite"));
  EXPECT_TRUE(store.persistent());
  EXPECT_TRUE(scene::fileExists(dir.file("nested/data/prefs.sqlite")));
}

// A child writes increasing values, reporting each committed one through a pipe, and is
// killed mid-stream. The store must hold the last reported value or the one after it.
TEST(SqlitePreferencesTest, WriterKilledMidWriteLeavesOldOrNewValue) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    SqlitePreferences store(path);
    for (std::int32_t i = 1;; ++i) {
      store.setString("lScoreString",
                      std::string(static_cast<std::size_t>(i % 500), 'x') + std::to_string(i));
      store.setInt("counter", i);
      if (::write(report[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(1);
    }
  }
  ::close(report[1]);
  std::int32_t last = 0;
  std::int32_t value = 0;
  while (last < 200 &&
         ::read(report[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
    last = value;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (::read(report[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
    last = value;
  ::close(report[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, 200);

  LogCapture log;
  SqlitePreferences store(path);
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.movedAsidePath(), "") << "the store was found damaged";
  std::int32_t counter = store.getInt("counter", -1);
  EXPECT_TRUE(counter == last || counter == last + 1) << counter << " after " << last;
  // The text written just before each counter value is the one that matches it or the next.
  std::string text = store.getString("lScoreString");
  std::string forCounter =
      std::string(static_cast<std::size_t>(counter % 500), 'x') + std::to_string(counter);
  std::string forNext =
      std::string(static_cast<std::size_t>((counter + 1) % 500), 'x') + std::to_string(counter + 1);
  EXPECT_TRUE(text == forCounter || text == forNext);
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  auto bytes = scene::readAllBytes(path, 64u * 1024u * 1024u);
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

struct DamageCase {
  const char* name;
  std::function<void(const std::string& path)> damage;
};

class SqliteDamageTest : public ::testing::TestWithParam<DamageCase> {};

// A store that fails its checks is kept under another name, reported, and replaced.
TEST_P(SqliteDamageTest, DamagedStoreIsMovedAsideAndReplaced) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  GetParam().damage(path);
  const auto damaged = fileBytes(path);

  {
    LogCapture log;
    SqlitePreferences store(path);
    EXPECT_TRUE(store.persistent());
    ASSERT_EQ(store.movedAsidePath(), path + ".corrupt-1");
    EXPECT_EQ(fileBytes(store.movedAsidePath()), damaged);
    EXPECT_TRUE(log.contains(scene::LogLevel::Error, "moved to " + path + ".corrupt-1"));
    std::optional<scene::StoreNotice> notice = store.takeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->title, "Saved progress");
    EXPECT_NE(notice->text.find("damaged"), std::string::npos) << notice->text;
    EXPECT_NE(notice->text.find(path + ".corrupt-1"), std::string::npos) << notice->text;
    EXPECT_FALSE(store.takeNotice().has_value());
    EXPECT_FALSE(store.hasKey("k0"));
    store.setInt("fresh", 1);
    EXPECT_EQ(store.getInt("fresh"), 1);
  }
  EXPECT_EQ(SqlitePreferences(path).getInt("fresh"), 1);

  // A second damaged store does not overwrite the first one kept aside.
  GetParam().damage(path);
  SqlitePreferences again(path);
  EXPECT_EQ(again.movedAsidePath(), path + ".corrupt-2");
  EXPECT_EQ(fileBytes(path + ".corrupt-1"), damaged);
}

// Writes made in a batch reach the file together when the outermost batch ends; until then
// another connection sees none of them, though the store itself reads them back.
TEST(SqlitePreferencesTest, ABatchIsSavedWhole) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  SqlitePreferences store(path);
  store.setInt("GemNum", 1);
  std::optional<PreferenceStore::Batch> outer(std::in_place, store);
  store.setString("levelStarString", "1|0|0|0|0|0");
  {
    PreferenceStore::Batch inner(store);
    store.setString("levelScoreString", "950|0|0|0|0|0");
    store.deleteKey("GemNum");
  }
  store.setInt("HIGHSCORES_0", 950);
  EXPECT_EQ(store.getString("levelScoreString"), "950|0|0|0|0|0");
  EXPECT_FALSE(store.hasKey("GemNum"));
  {
    SqlitePreferences other(path);
    EXPECT_EQ(other.getInt("GemNum"), 1);
    EXPECT_FALSE(other.hasKey("levelStarString"));
    EXPECT_FALSE(other.hasKey("levelScoreString"));
    EXPECT_FALSE(other.hasKey("HIGHSCORES_0"));
  }
  outer.reset();
  SqlitePreferences after(path);
  EXPECT_FALSE(after.hasKey("GemNum"));
  EXPECT_EQ(after.getString("levelStarString"), "1|0|0|0|0|0");
  EXPECT_EQ(after.getString("levelScoreString"), "950|0|0|0|0|0");
  EXPECT_EQ(after.getInt("HIGHSCORES_0"), 950);
}

// An older store moved a healthy file aside as if it were damaged. Such a copy is reported (log
// and notice) at the next open, once; a truly damaged copy is not.
TEST(SqlitePreferencesTest, AnIntactCopySetAsideEarlierIsReportedOnce) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  {
    SqlitePreferences old(path);
    old.setString("levelScoreString", "950|730|0|0|0|0");
  }
  std::filesystem::rename(path, path + ".corrupt-1");
  ASSERT_TRUE(scene::writeText(path + ".corrupt-2", "not a database at all, just some words"));
  {
    SqlitePreferences fresh(path);
    fresh.setInt("GemNum", 2);
  }

  {
    LogCapture log;
    SqlitePreferences store(path);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.movedAsidePath(), "");
    EXPECT_EQ(store.intactAsideCopies(), std::vector<std::string>{path + ".corrupt-1"});
    EXPECT_TRUE(log.contains(scene::LogLevel::Warning, path + ".corrupt-1"));
    EXPECT_EQ(store.getInt("GemNum"), 2) << "the current store stays in use";
    std::optional<scene::StoreNotice> notice = store.takeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->title, "Saved progress");
    EXPECT_NE(notice->text.find(path + ".corrupt-1"), std::string::npos) << notice->text;
    EXPECT_EQ(notice->text.find(".corrupt-2"), std::string::npos) << notice->text;
  }
  LogCapture log;
  SqlitePreferences again(path);
  EXPECT_EQ(again.intactAsideCopies(), std::vector<std::string>{path + ".corrupt-1"});
  EXPECT_TRUE(log.contains(scene::LogLevel::Info, path + ".corrupt-1"));
  EXPECT_FALSE(again.takeNotice().has_value()) << "told twice";
  EXPECT_EQ(SqlitePreferences(path + ".corrupt-1").getString("levelScoreString"),
            "950|730|0|0|0|0");
}

void writeGarbage(const std::string& path) {
  std::vector<std::uint8_t> garbage(5000);
  for (std::size_t i = 0; i < garbage.size(); ++i)
    garbage[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ASSERT_TRUE(scene::writeAllBytes(path, garbage));
}

// A real store whose b-tree pages are overwritten after the header.
void damagePages(const std::string& path) {
  std::filesystem::remove(path);
  {
    SqlitePreferences store(path);
    for (int i = 0; i < 400; ++i) store.setString("k" + std::to_string(i), std::string(200, 'v'));
  }
  auto bytes = fileBytes(path);
  ASSERT_GT(bytes.size(), 4096u * 6);
  for (std::size_t i = 4096 * 2; i < 4096 * 5; ++i) bytes[i] = 0xA5;
  ASSERT_TRUE(scene::writeAllBytes(path, bytes));
}

// A store made by another program, or another layout of the table, as SQL run on a new file.
void runSql(const std::string& path, const std::string& sql) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string why = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << why;
}

// A prefs table without the store's key and value columns: nothing in it can be read.
void foreignTable(const std::string& path) {
  runSql(path,
         "CREATE TABLE prefs (name TEXT PRIMARY KEY, setting TEXT);"
         "INSERT INTO prefs VALUES ('k0', 'x');");
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteDamageTest,
                         ::testing::Values(DamageCase{"Garbage", writeGarbage},
                                           DamageCase{"DamagedPages", damagePages},
                                           DamageCase{"ForeignTable", foreignTable}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

// The table in another layout that still has the key and value columns (an extra column the
// game does not fill, other types, no primary key): rebuilt in the store's own with every value,
// so saves work and read back as written; nothing is moved aside.
TEST(SqlitePreferencesTest, ATableOfAnotherLayoutIsRebuiltWithItsValues) {
  struct Case {
    const char* name;
    const char* table;
  };
  const Case cases[] = {
      {"an extra column, NOT NULL without a default",
       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL, "
       "changed INTEGER NOT NULL) WITHOUT ROWID"},
      {"values of integer type", "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER)"},
      {"keys that may repeat", "CREATE TABLE prefs (key TEXT NOT NULL, value NOT NULL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    const std::string columns = std::string(c.table).find("changed") != std::string::npos
                                    ? "(key, value, changed)"
                                    : "(key, value)";
    const std::string extra = columns.size() > 12 ? ", 1" : "";
    runSql(path, std::string(c.table) + "; INSERT INTO prefs " + columns +
                     " VALUES ('levelScoreString', '150|500|0|0|0|0'" + extra + "), ('GemNum', 12" +
                     extra + ");");
    {
      LogCapture log;
      SqlitePreferences store(path);
      EXPECT_TRUE(store.persistent()) << store.problem();
      EXPECT_EQ(store.movedAsidePath(), "");
      EXPECT_EQ(store.getString("levelScoreString"), "150|500|0|0|0|0");
      EXPECT_EQ(store.getInt("GemNum"), 12);
      EXPECT_TRUE(log.contains(scene::LogLevel::Warning, "another layout"));
      store.setInt("GemNum", 13);
      store.setString("PhoneName", "0123");
      EXPECT_TRUE(store.persistent()) << store.problem();
      EXPECT_FALSE(store.takeNotice().has_value());
    }
    LogCapture log;
    SqlitePreferences reopened(path);
    EXPECT_EQ(reopened.getInt("GemNum"), 13);
    EXPECT_EQ(reopened.getString("PhoneName"), "0123") << "a string stays a string";
    EXPECT_EQ(reopened.getString("levelScoreString"), "150|500|0|0|0|0");
    EXPECT_FALSE(log.contains(scene::LogLevel::Warning, "another layout")) << "rebuilt once";
  }
}

}  // namespace
