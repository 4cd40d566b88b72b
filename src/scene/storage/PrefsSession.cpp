#include "scene/storage/PrefsSession.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string_view>

#include "scene/storage/Files.h"
#include "scene/storage/PrefsFault.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace scene::prefs {

namespace {

// Resets a statement and drops its bindings when a call is done with it, so no bound pointer
// outlives the call (values are bound without copying).
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  bool bind(int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty text must stay an empty text.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), nullptr) ==
           SQLITE_OK;
  }
  bool bind(int index, std::int32_t value) {
    return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

// A statement prepared for one use and finalized with this.
class OneUse {
 public:
  OneUse(Connection& conn, const char* sql) : stmt_(conn.prepareOnce(sql)) {}
  ~OneUse() { sqlite3_finalize(stmt_); }
  OneUse(const OneUse&) = delete;
  OneUse& operator=(const OneUse&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

constexpr int kBusyTimeoutMs = 1000;

std::string columnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  if (text == nullptr || size <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

bool nonEmptyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// A file name as an SQLite URI path.
std::string uriFor(const std::string& path, const char* query) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file:";
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '%' || c == '?' || c == '#' || byte < 0x20 || byte >= 0x7f) {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0f]);
    } else {
      out.push_back(c);
    }
  }
  out += query;
  return out;
}

bool hasTable(Connection& conn, const char* name, bool& has) {
  OneUse query(conn, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (query.get() == nullptr) return false;
  if (!conn.note(sqlite3_bind_text(query.get(), 1, name, -1, SQLITE_STATIC))) return false;
  const int code = sqlite3_step(query.get());
  has = code == SQLITE_ROW;
  return conn.note(code);
}

// The value of the current row's column as the store keeps it.
StoredValue storedValue(sqlite3_stmt* stmt, int column) {
  StoredValue value;
  if (sqlite3_column_type(stmt, column) == SQLITE_INTEGER) {
    const sqlite3_int64 n = sqlite3_column_int64(stmt, column);
    if (n >= std::numeric_limits<std::int32_t>::min() &&
        n <= std::numeric_limits<std::int32_t>::max()) {
      value = static_cast<std::int32_t>(n);
    }
  } else if (sqlite3_column_type(stmt, column) == SQLITE_TEXT) {
    value = columnText(stmt, column);
  }
  return value;
}

// The store's own table: text keys, values kept as written, nothing else.
constexpr const char* kPrefsTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
    "WITHOUT ROWID";

enum class Layout { Own, Other, Foreign };

// What the columns of a prefs table say of its layout, gathered one column at a time.
struct LayoutScan {
  bool any = false, hasKey = false, hasValue = false, other = false;
  std::string found;  // the columns as found, for the log

  void add(sqlite3_stmt* info) {
    any = true;
    const std::string name = columnText(info, 0);
    std::string type = columnText(info, 1);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const bool notNull = sqlite3_column_int(info, 2) != 0;
    const bool withDefault = sqlite3_column_int(info, 3) != 0;
    const int pk = sqlite3_column_int(info, 4);
    if (!found.empty()) found += ", ";
    found += name + (type.empty() ? "" : " " + type) + (notNull ? " NOT NULL" : "") +
             (withDefault ? " DEFAULT" : "") + (pk ? " KEY" : "");
    if (name == "key") {
      hasKey = true;
      other = other || type != "TEXT" || !notNull || withDefault || pk != 1;
    } else if (name == "value") {
      hasValue = true;
      other = other || !type.empty() || !notNull || withDefault || pk != 0;
    } else {
      other = true;
    }
  }

  Layout layout() const {
    if (!any) return Layout::Own;
    if (!hasKey || !hasValue) return Layout::Foreign;
    return other ? Layout::Other : Layout::Own;
  }
};

// The prefs table as found: none yet or the store's own; another layout that still has its
// key and value columns (more columns, other types or constraints), which the game can rebuild
// in its own with every value; or one without them, which holds nothing the game can read.
bool prefsLayout(Connection& conn, Layout& layout, std::string& found) {
  layout = Layout::Own;
  OneUse info(conn,
              "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk "
              "FROM pragma_table_info('prefs')");
  if (info.get() == nullptr) return false;
  LayoutScan scan;
  scan.found = std::move(found);
  int code;
  while ((code = sqlite3_step(info.get())) == SQLITE_ROW) scan.add(info.get());
  found = std::move(scan.found);
  if (!conn.note(code)) return false;
  layout = scan.layout();
  return true;
}

// Rebuilds a prefs table of another layout in the store's own, keeping every key and value; all
// or nothing.
bool rebuildPrefs(Connection& conn) {
  if (!conn.run("BEGIN IMMEDIATE")) return false;
  const bool ok = conn.run("DROP TABLE IF EXISTS prefs_rebuilt") &&
                  conn.run(
                      "CREATE TABLE prefs_rebuilt (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                      "WITHOUT ROWID") &&
                  conn.run(
                      "INSERT OR REPLACE INTO prefs_rebuilt (key, value) SELECT CAST(key AS TEXT), "
                      "value FROM prefs WHERE key IS NOT NULL AND value IS NOT NULL") &&
                  conn.run("DROP TABLE prefs") &&
                  conn.run("ALTER TABLE prefs_rebuilt RENAME TO prefs") && conn.run("COMMIT");
  if (!ok) {
    const int code = conn.code();
    const std::string message = conn.message();
    conn.run("ROLLBACK");
    conn.fail(code, 0, message);
  }
  return ok;
}

bool integrityOk(Connection& conn, std::string& why) {
  std::string check;
  if (!conn.run("PRAGMA integrity_check", &check)) {
    why = "integrity check: " + conn.message();
    return false;
  }
  if (check == "ok") return true;
  why = "integrity check: " + check;
  conn.fail(SQLITE_CORRUPT, 0, why);
  return false;
}

}  // namespace

// ---- Connection ----

bool Connection::open(const std::string& name, int flags) {
  close();
  code_ = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (db_ != nullptr) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }
  return note(code_);
}

void Connection::close() {
  for (sqlite3_stmt*& stmt : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Connection::readOnly() const {
  return sqlite3_db_readonly(db_, "main") == 1;
}

bool Connection::inTransaction() const {
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

sqlite3_stmt* Connection::prepareOnce(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  return note(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr)) ? stmt : nullptr;
}

sqlite3_stmt* Connection::prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (!note(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr))) {
    return nullptr;
  }
  statements_.push_back(stmt);
  return stmt;
}

bool Connection::run(const char* sql, std::string* firstColumn) {
  sqlite3_stmt* stmt = prepareOnce(sql);
  if (stmt == nullptr) return false;
  int code = sqlite3_step(stmt);
  if (code == SQLITE_ROW && firstColumn != nullptr) *firstColumn = columnText(stmt, 0);
  sqlite3_finalize(stmt);
  return note(code == SQLITE_ROW ? SQLITE_OK : code);
}

bool Connection::note(int code) {
  if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return true;
  code_ = code;
  sysErrno_ = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
  message_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  return false;
}

void Connection::fail(int code, int sysErrno, std::string message) {
  code_ = code;
  sysErrno_ = sysErrno;
  message_ = std::move(message);
}

// ---- Reading ----

bool readAll(Connection& conn, Values& values, std::vector<std::string>& reported) {
  values.clear();
  reported.clear();
  bool has = false;
  if (!hasTable(conn, "prefs", has)) return false;
  if (has) {
    OneUse all(conn, "SELECT key, value FROM prefs");
    if (all.get() == nullptr) return false;
    int code;
    while ((code = sqlite3_step(all.get())) == SQLITE_ROW) {
      values.insert_or_assign(columnText(all.get(), 0), storedValue(all.get(), 1));
    }
    if (!conn.note(code)) return false;
  }
  if (!hasTable(conn, "aside_reported", has)) return false;
  if (has) {
    OneUse all(conn, "SELECT name FROM aside_reported");
    if (all.get() == nullptr) return false;
    int code;
    while ((code = sqlite3_step(all.get())) == SQLITE_ROW) {
      reported.push_back(columnText(all.get(), 0));
    }
    if (!conn.note(code)) return false;
  }
  return true;
}

// Touches nothing beside the file when it can: `immutable` needs no lock or -shm file, but
// skips a -wal file and other writers, so it is not used then.
bool openToRead(Connection& conn, const std::string& path, bool othersMayWrite, std::string& why) {
  const bool walFrames = nonEmptyFile(path + "-wal");
  const char* query = othersMayWrite || walFrames ? "?mode=ro" : "?immutable=1";
  if (!conn.open(uriFor(path, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
    why = conn.message();
    conn.close();
    return false;
  }
  if (!integrityOk(conn, why)) {
    conn.close();
    return false;
  }
  return true;
}

// ---- Session ----

bool Session::open(std::string& why) {
  // A write-protected file would open read-only and leave read-only side files behind.
  if (fileExists(path_) && !writable(path_)) {
    db_.fail(SQLITE_READONLY, EACCES, "the file is read-only");
    why = db_.message();
    return false;
  }
  if (!db_.open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
    why = db_.message();
  } else if (check(why) && settle(why) && prepareStatements(why)) {
    return true;
  }
  close();
  return false;
}

// The store as found, before anything is written.
bool Session::check(std::string& why) {
  if (db_.readOnly()) {
    db_.fail(SQLITE_READONLY, EACCES, "opened read-only");
    why = db_.message();
    return false;
  }
  // A damaged store is set aside as it was found.
  if (!integrityOk(db_, why)) return false;
  // Saves into a table of another layout would fail, or change what was written, every
  // time: it is rebuilt in the store's own, or counts as damage when nothing in it is ours.
  Layout layout = Layout::Own;
  std::string found;
  if (!prefsLayout(db_, layout, found)) {
    why = "table layout: " + db_.message();
    return false;
  }
  if (layout == Layout::Foreign) {
    why = "the prefs table is not the game's (" + found + ")";
    db_.fail(SQLITE_CORRUPT, 0, why);
    return false;
  }
  if (layout == Layout::Other) {
    if (!rebuildPrefs(db_)) {
      why = "rebuilding the prefs table: " + db_.message();
      return false;
    }
    Log::warn("prefs: the table of ", path_, " had another layout (", found,
              "); rebuilt in the store's own with every key and value");
  }
  return true;
}

// The journal, the syncing and the store's tables.
bool Session::settle(std::string& why) {
  // The browser maps no shared memory between sessions (its -shm file keeps what it held
  // when first mapped, and the next session would trust it): a rollback journal there.
  const char* const pragma = kBrowser ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL";
  const char* const wanted = kBrowser ? "delete" : "wal";
  std::string mode;
  if (!db_.run(pragma, &mode) || mode != wanted) {
    why = "journal mode: " + (mode.empty() ? db_.message() : mode);
    if (db_.code() == SQLITE_OK) db_.fail(SQLITE_IOERR, 0, why);
    return false;
  }
  if (!db_.run("PRAGMA synchronous=FULL")) {
    why = "synchronous: " + db_.message();
    return false;
  }
  if (!db_.run(kPrefsTable) || !db_.run("CREATE TABLE IF NOT EXISTS aside_reported ("
                                        "name TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID")) {
    why = "table: " + db_.message();
    return false;
  }
  return true;
}

bool Session::prepareStatements(std::string& why) {
  putValue_ = db_.prepare("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
  removeKey_ = db_.prepare("DELETE FROM prefs WHERE key = ?1");
  removeAll_ = db_.prepare("DELETE FROM prefs");
  begin_ = db_.prepare("BEGIN IMMEDIATE");
  commit_ = db_.prepare("COMMIT");
  rollback_ = db_.prepare("ROLLBACK");
  noteAside_ = db_.prepare("INSERT OR IGNORE INTO aside_reported (name) VALUES (?1)");
  for (sqlite3_stmt* stmt :
       {putValue_, removeKey_, removeAll_, begin_, commit_, rollback_, noteAside_}) {
    if (stmt == nullptr) {
      why = "statements: " + db_.message();
      return false;
    }
  }
  return true;
}

void Session::close() {
  db_.close();
  putValue_ = removeKey_ = removeAll_ = begin_ = commit_ = rollback_ = noteAside_ = nullptr;
}

bool Session::stepped(sqlite3_stmt* stmt) {
  return db_.note(sqlite3_step(stmt));
}

bool Session::writeAll(const Writes& held, bool clearAll) {
  {
    StatementUse use(begin_);
    if (!stepped(begin_)) return false;
  }
  if (clearAll) {
    StatementUse use(removeAll_);
    if (!stepped(removeAll_)) return false;
  }
  for (const auto& [key, value] : held) {
    StatementUse use(value ? putValue_ : removeKey_);
    bool bound = use.bind(1, key);
    if (bound && value) {
      if (const auto* number = std::get_if<std::int32_t>(&*value)) {
        bound = use.bind(2, *number);
      } else {
        bound = use.bind(2, std::get<std::string>(*value));
      }
    }
    if (!bound) {
      db_.fail(SQLITE_TOOBIG, 0, "value too large for \"" + key + "\"");
      return false;
    }
    if (!stepped(use.get())) return false;
  }
  StatementUse use(commit_);
  return stepped(commit_);
}

void Session::rollbackIfOpen() {
  if (!db_.inTransaction()) return;
  StatementUse use(rollback_);
  sqlite3_step(rollback_);
}

bool Session::noteReported(const std::vector<std::string>& names) {
  bool ok = true;
  {
    StatementUse use(begin_);
    ok = stepped(begin_);
  }
  for (const std::string& name : names) {
    if (!ok) break;
    StatementUse use(noteAside_);
    ok = use.bind(1, name) && stepped(noteAside_);
  }
  if (ok) {
    StatementUse use(commit_);
    ok = stepped(commit_);
  }
  return ok;
}

}  // namespace scene::prefs
