#include "scene/storage/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace scene {

// ---- MemoryPreferences ----

std::int32_t MemoryPreferences::getInt(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

void MemoryPreferences::setInt(std::string_view key, std::int32_t value) {
  values_.insert_or_assign(std::string(key), value);
}

std::string MemoryPreferences::getString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(fallback);
}

void MemoryPreferences::setString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
}

bool MemoryPreferences::hasKey(std::string_view key) const {
  return values_.contains(key);
}

void MemoryPreferences::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferences::deleteAll() {
  values_.clear();
}

// ---- SqlitePreferences ----

namespace {

namespace fs = std::filesystem;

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
  int step() { return sqlite3_step(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

std::string columnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  if (text == nullptr || size <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

// Why saves cannot reach the file. Only Damaged ever moves a file.
enum class Fault {
  None,
  Damaged,
  Full,
  Io,
  ReadOnlyFile,
  ReadOnlyFolder,
  FolderUnusable,
  Busy,
  HostRefused
};

const char* reasonText(Fault fault) {
  switch (fault) {
    case Fault::None:
      return "";
    case Fault::Damaged:
      return "the save file is damaged";
    case Fault::Full:
      return "the disk is full";
    case Fault::Io:
      return "the disk reported a read or write error";
    case Fault::ReadOnlyFile:
      return "the save file is read-only";
    case Fault::ReadOnlyFolder:
      return "the save folder is read-only";
    case Fault::FolderUnusable:
      return "the save folder cannot be used";
    case Fault::Busy:
      return "another program is using the save file";
    case Fault::HostRefused:
      return "the browser refused to keep it (a private window, or its storage is full)";
  }
  return "";
}

// Checked with the effective user, as the file system will.
bool writable(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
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

constexpr int kBusyTimeoutMs = 1000;

// One SQLite connection with the few calls the store makes on it.
class Connection {
 public:
  Connection() = default;
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool open(const std::string& name, int flags) {
    close();
    code_ = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (db_ != nullptr) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    return note(code_);
  }

  void close() {
    for (sqlite3_stmt*& stmt : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  bool isOpen() const { return db_ != nullptr; }
  bool readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }
  bool inTransaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

  // A statement for one use; the caller finalizes it.
  sqlite3_stmt* prepareOnce(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    return note(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr)) ? stmt : nullptr;
  }

  // Persistent statements, finalized with the connection.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (!note(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr))) {
      return nullptr;
    }
    statements_.push_back(stmt);
    return stmt;
  }

  // Runs a statement that needs no parameters; its first text column, if it gives a row.
  bool run(const char* sql, std::string* firstColumn = nullptr) {
    sqlite3_stmt* stmt = prepareOnce(sql);
    if (stmt == nullptr) return false;
    int code = sqlite3_step(stmt);
    if (code == SQLITE_ROW && firstColumn != nullptr) *firstColumn = columnText(stmt, 0);
    sqlite3_finalize(stmt);
    return note(code == SQLITE_ROW ? SQLITE_OK : code);
  }

  // Records a result: false, with the code, OS error and message kept, when it is a failure.
  bool note(int code) {
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return true;
    code_ = code;
    sysErrno_ = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
    message_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    return false;
  }
  void fail(int code, int sysErrno, std::string message) {
    code_ = code;
    sysErrno_ = sysErrno;
    message_ = std::move(message);
  }

  int code() const { return code_; }
  int sysErrno() const { return sysErrno_; }
  const std::string& message() const { return message_; }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
  int code_ = SQLITE_OK;
  int sysErrno_ = 0;
  std::string message_;
};

// A value as the file holds it; monostate for a type or range the store never writes.
using StoredValue = std::variant<std::monostate, std::int32_t, std::string>;
using Values = std::map<std::string, StoredValue, std::less<>>;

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

bool hasTable(Connection& conn, const char* name, bool& has) {
  OneUse query(conn, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (query.get() == nullptr) return false;
  if (!conn.note(sqlite3_bind_text(query.get(), 1, name, -1, SQLITE_STATIC))) return false;
  const int code = sqlite3_step(query.get());
  has = code == SQLITE_ROW;
  return conn.note(code);
}

// Reads every value and the names of set-aside copies already reported. False on a failed read.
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
      StoredValue value;
      if (sqlite3_column_type(all.get(), 1) == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_column_int64(all.get(), 1);
        if (n >= std::numeric_limits<std::int32_t>::min() &&
            n <= std::numeric_limits<std::int32_t>::max()) {
          value = static_cast<std::int32_t>(n);
        }
      } else if (sqlite3_column_type(all.get(), 1) == SQLITE_TEXT) {
        value = columnText(all.get(), 1);
      }
      values.insert_or_assign(columnText(all.get(), 0), std::move(value));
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

// The store's own table: text keys, values kept as written, nothing else.
constexpr const char* kPrefsTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
    "WITHOUT ROWID";

enum class Layout { Own, Other, Foreign };

// The prefs table as found: none yet or the store's own; another layout that still has its
// key and value columns (more columns, other types or constraints), which the game can rebuild
// in its own with every value; or one without them, which holds nothing the game can read.
bool prefsLayout(Connection& conn, Layout& layout, std::string& found) {
  layout = Layout::Own;
  OneUse info(conn,
              "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk "
              "FROM pragma_table_info('prefs')");
  if (info.get() == nullptr) return false;
  bool any = false, hasKey = false, hasValue = false, other = false;
  int code;
  while ((code = sqlite3_step(info.get())) == SQLITE_ROW) {
    any = true;
    const std::string name = columnText(info.get(), 0);
    std::string type = columnText(info.get(), 1);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const bool notNull = sqlite3_column_int(info.get(), 2) != 0;
    const bool withDefault = sqlite3_column_int(info.get(), 3) != 0;
    const int pk = sqlite3_column_int(info.get(), 4);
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
  if (!conn.note(code)) return false;
  if (!any) return true;
  if (!hasKey || !hasValue) {
    layout = Layout::Foreign;
  } else if (other) {
    layout = Layout::Other;
  }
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

// Opens a file only to read it, touching nothing beside it when it can: `immutable` needs no
// lock or -shm file, but skips a -wal file and other writers, so it is not used then.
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

}  // namespace

struct SqlitePreferences::Impl {
  std::string path;
  std::string folder;
  std::string movedAside;
  std::vector<std::string> intactAside;

  Connection db;  // the writing connection; closed while saves fail
  sqlite3_stmt* putValue = nullptr;
  sqlite3_stmt* removeKey = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* noteAside = nullptr;

  Values values;  // every value as the game sees it
  // Writes not yet in the file, in key order (nullopt: deleted); `clearAll` goes first.
  std::map<std::string, std::optional<std::variant<std::int32_t, std::string>>, std::less<>> held;
  bool clearAll = false;
  int batchDepth = 0;

  Fault fault = Fault::None;
  // The file exists but could not be read at open: the game's values were not built on it, so
  // writing them would replace saved progress.
  bool unread = false;
  bool told = false;  // the player has a notice for the current fault
  std::vector<std::string> noticeParts;
  bool noticeIsTrouble = false;
  std::vector<std::string> reportedAside;  // intact copies the player was told of earlier
  std::vector<std::string> toRecord;       // intact copies told of in the pending notice

  ~Impl() {
    if (!held.empty() || clearAll) {
      if (!flush()) {
        Log::error("prefs: changes not saved to ", path, ": ", heldCount());
      }
    }
  }

  Fault classify(const Connection& conn) const {
    const int primary = conn.code() & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Fault::Damaged;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Fault::Busy;
    if (primary == SQLITE_FULL) return Fault::Full;
    if (primary == SQLITE_READONLY) return readOnlyKind(0);
    // Otherwise the OS error says more than SQLite's code.
    switch (conn.sysErrno()) {
      case ENOSPC:
      case EDQUOT:
      case EFBIG:
        return Fault::Full;
      case EACCES:
      case EPERM:
      case EROFS:
        return readOnlyKind(conn.sysErrno());
      default:
        return primary == SQLITE_CANTOPEN ? Fault::FolderUnusable : Fault::Io;
    }
  }

  Fault readOnlyKind(int os) const {
    if (fileExists(path) && !writable(path)) return Fault::ReadOnlyFile;
    if (os == EROFS || !writable(folder.empty() ? "." : folder)) return Fault::ReadOnlyFolder;
    return Fault::ReadOnlyFile;
  }

  // A -wal or -shm file made while the store was read-only keeps that mode after the store's
  // is put back, and SQLite then refuses every write; give it the store's mode again.
  void repairSideFiles() {
    struct stat store {};
    if (::stat(path.c_str(), &store) != 0 || !writable(path)) return;
    for (const char* suffix : {"-wal", "-shm"}) {
      const std::string side = path + suffix;
      if (!fileExists(side) || writable(side)) continue;
      if (::chmod(side.c_str(), store.st_mode & 0777) == 0) {
        Log::warn("prefs: ", side, " was left read-only; it is writable again");
      } else {
        Log::error("prefs: ", side, " is read-only and cannot be changed: ", std::strerror(errno));
      }
    }
  }

  // Opens the file for writing and checks it; on failure nothing stays open and db says why.
  bool openWriter(std::string& why) {
    if (!folder.empty()) createFolder(folder);
    repairSideFiles();
    // A write-protected file would open read-only and leave read-only side files behind.
    if (fileExists(path) && !writable(path)) {
      db.fail(SQLITE_READONLY, EACCES, "the file is read-only");
      why = db.message();
      return false;
    }
    if (!db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
      why = db.message();
    } else if (prepareWriter(why)) {
      return true;
    }
    closeWriter();
    return false;
  }

  bool prepareWriter(std::string& why) {
    if (db.readOnly()) {
      db.fail(SQLITE_READONLY, EACCES, "opened read-only");
      why = db.message();
      return false;
    }
    // Checked before anything is written: a damaged store is set aside as it was found.
    if (!integrityOk(db, why)) return false;
    // Saves into a table of another layout would fail, or change what was written, every
    // time: it is rebuilt in the store's own, or counts as damage when nothing in it is ours.
    Layout layout = Layout::Own;
    std::string found;
    if (!prefsLayout(db, layout, found)) {
      why = "table layout: " + db.message();
      return false;
    }
    if (layout == Layout::Foreign) {
      why = "the prefs table is not the game's (" + found + ")";
      db.fail(SQLITE_CORRUPT, 0, why);
      return false;
    }
    if (layout == Layout::Other) {
      if (!rebuildPrefs(db)) {
        why = "rebuilding the prefs table: " + db.message();
        return false;
      }
      Log::warn("prefs: the table of ", path, " had another layout (", found,
                "); rebuilt in the store's own with every key and value");
    }
    // The browser maps no shared memory between sessions (its -shm file keeps what it held
    // when first mapped, and the next session would trust it): a rollback journal there.
    const char* const pragma = kBrowser ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL";
    const char* const wanted = kBrowser ? "delete" : "wal";
    std::string mode;
    if (!db.run(pragma, &mode) || mode != wanted) {
      why = "journal mode: " + (mode.empty() ? db.message() : mode);
      if (db.code() == SQLITE_OK) db.fail(SQLITE_IOERR, 0, why);
      return false;
    }
    if (!db.run("PRAGMA synchronous=FULL")) {
      why = "synchronous: " + db.message();
      return false;
    }
    if (!db.run(kPrefsTable) || !db.run("CREATE TABLE IF NOT EXISTS aside_reported ("
                                        "name TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID")) {
      why = "table: " + db.message();
      return false;
    }
    putValue = db.prepare("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
    removeKey = db.prepare("DELETE FROM prefs WHERE key = ?1");
    removeAll = db.prepare("DELETE FROM prefs");
    begin = db.prepare("BEGIN IMMEDIATE");
    commit = db.prepare("COMMIT");
    rollback = db.prepare("ROLLBACK");
    noteAside = db.prepare("INSERT OR IGNORE INTO aside_reported (name) VALUES (?1)");
    for (sqlite3_stmt* stmt :
         {putValue, removeKey, removeAll, begin, commit, rollback, noteAside}) {
      if (stmt == nullptr) {
        why = "statements: " + db.message();
        return false;
      }
    }
    return true;
  }

  // The failure stays readable in db.
  void closeWriter() {
    db.close();
    putValue = removeKey = removeAll = begin = commit = rollback = noteAside = nullptr;
  }

  // Keeps the broken store (with its journal files) under a new name for inspection.
  bool moveAside() {
    std::error_code ec;
    std::string target;
    for (int n = 1; n < 1000; ++n) {
      target = path + ".corrupt-" + std::to_string(n);
      if (!fs::exists(target, ec)) break;
    }
    fs::rename(path, target, ec);
    if (ec) {
      Log::error("prefs: could not move ", path, " aside: ", ec.message());
      return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
    }
    movedAside = target;
    return true;
  }

  void addTroubleNotice() {
    told = true;
    noticeIsTrouble = true;
    const std::string where = std::string(reasonText(fault)) + " (" + path + ")";
    if (unread) {
      noticeParts.push_back(
          "Your saved progress cannot be read right now: " + where + ". It is left untouched" +
          (fault == Fault::Damaged ? std::string()
                                   : " and will be back when the game next starts") +
          "; progress made in this game will not be saved.");
    } else {
      noticeParts.push_back("Your progress cannot be saved right now: " + where +
                            ". You can play on: the game keeps your progress and tries to save "
                            "it again each time it saves.");
    }
  }

  void troubleAtOpen(Fault why, const std::string& detail, bool couldNotRead) {
    fault = why;
    unread = couldNotRead;
    if (unread) {
      Log::error("prefs: cannot read ", path, " (", detail,
                 "); it is left as it is, and settings are kept in memory for this run only");
    } else {
      Log::error("prefs: cannot save to ", path, " (", detail,
                 "); settings are kept in memory for this run and saving is tried again at "
                 "each save");
    }
    addTroubleNotice();
  }

  void start() {
    folder = fs::path(path).parent_path().string();
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool existed = fileExists(path);
      std::string why;
      if (openWriter(why)) {
        if (readAll(db, values, reportedAside)) break;
        why = "reading: " + db.message();
        closeWriter();
      }
      Fault found = classify(db);
      if (found != Fault::Damaged) {
        if (!existed) {
          troubleAtOpen(found, why, false);  // nothing saved yet, nothing to lose
          break;
        }
        Connection reader;
        std::string readWhy;
        if (openToRead(reader, path, found == Fault::Busy, readWhy) &&
            readAll(reader, values, reportedAside)) {
          troubleAtOpen(found, why, false);
          break;
        }
        if (classify(reader) != Fault::Damaged) {
          values.clear();
          troubleAtOpen(found, why, true);
          break;
        }
        why = readWhy;
      }
      Log::error("prefs: ", path, " is damaged (", why, ")");
      if (attempt > 0 || !moveAside()) {
        troubleAtOpen(Fault::Damaged, why, true);
        break;
      }
      Log::error("prefs: the old store was moved to ", movedAside, "; starting a fresh one");
      noticeParts.push_back(
          "Your saved progress was damaged and could not be read. The damaged "
          "file was kept as " +
          movedAside + "; the game starts with fresh progress.");
    }
    findIntactAside();
  }

  // Copies moved aside earlier (by this store, or by older versions that also moved healthy
  // stores) are reported while they pass their check, so none is silently forgotten.
  void findIntactAside() {
    const std::string prefix = fs::path(path).filename().string() + ".corrupt-";
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string number = name.substr(prefix.size());
      const bool digits =
          number.size() <= 6 &&
          std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digits) found.emplace_back(std::stoi(number), it->path().string());
    }
    std::sort(found.begin(), found.end());
    for (const auto& [n, copy] : found) {
      if (copy == movedAside) continue;
      const std::string name = fs::path(copy).filename().string();
      if (std::find(reportedAside.begin(), reportedAside.end(), name) != reportedAside.end()) {
        Log::info("prefs: an earlier save set aside is at ", copy);
        intactAside.push_back(copy);
        continue;
      }
      Connection reader;
      std::string why;
      Values kept;
      std::vector<std::string> ignored;
      if (!openToRead(reader, copy, false, why) || !readAll(reader, kept, ignored) ||
          kept.empty()) {
        continue;
      }
      Log::warn("prefs: ", copy, " was set aside earlier but is intact and holds ", kept.size(),
                " values");
      intactAside.push_back(copy);
      toRecord.push_back(name);
      noticeParts.push_back("An earlier save was set aside as " + copy +
                            " and is intact. To go back to it, close the game and put it in "
                            "place of " +
                            path + ".");
    }
  }

  bool stepped(sqlite3_stmt* stmt) { return db.note(sqlite3_step(stmt)); }

  // All held writes in one transaction.
  bool writeHeld() {
    {
      StatementUse use(begin);
      if (!stepped(begin)) return false;
    }
    if (clearAll) {
      StatementUse use(removeAll);
      if (!stepped(removeAll)) return false;
    }
    for (const auto& [key, value] : held) {
      StatementUse use(value ? putValue : removeKey);
      bool bound = use.bind(1, key);
      if (bound && value) {
        if (const auto* number = std::get_if<std::int32_t>(&*value)) {
          bound = use.bind(2, *number);
        } else {
          bound = use.bind(2, std::get<std::string>(*value));
        }
      }
      if (!bound) {
        db.fail(SQLITE_TOOBIG, 0, "value too large for \"" + key + "\"");
        return false;
      }
      if (!stepped(use.get())) return false;
    }
    StatementUse use(commit);
    return stepped(commit);
  }

  std::size_t heldCount() const { return held.size() + (clearAll ? 1 : 0); }

  // Saves what is held; reopens the file first when an earlier save failed.
  bool flush() {
    if (held.empty() && !clearAll) return true;
    if (unread) return false;
    std::string why;
    if (!db.isOpen()) {
      if (!openWriter(why)) {
        failed(why);
        return false;
      }
    }
    if (!writeHeld()) {
      why = db.message();
      const Fault found = classify(db);
      if (found == Fault::Busy) {
        // The store is fine, only taken: keep the connection and try again at the next save.
        if (db.inTransaction()) {
          StatementUse use(rollback);
          sqlite3_step(rollback);
        }
      } else {
        closeWriter();  // rolls back what the failed transaction wrote; the next save reopens
      }
      failed(why, found);
      return false;
    }
    if (fault != Fault::None) {
      Log::info("prefs: saving to ", path, " works again; held changes saved: ", heldCount());
      fault = Fault::None;
      told = false;
    }
    held.clear();
    clearAll = false;
    if (onCommitted()) onCommitted()();
    return true;
  }

  static std::function<void()>& onCommitted() {
    static std::function<void()> hook;
    return hook;
  }
  // The store open now, for the host's word on it.
  static Impl*& live() {
    static Impl* impl = nullptr;
    return impl;
  }

  void failed(const std::string& why, std::optional<Fault> found = std::nullopt) {
    fault = found ? *found : classify(db);
    Log::error("prefs: saving to ", path, " failed (", why,
               "); tried again at the next save, changes kept in memory until then: ", heldCount());
    if (!told) addTroubleNotice();
  }

  void recordTold() {
    if (toRecord.empty() || !db.isOpen() || fault != Fault::None) return;
    bool ok = true;
    {
      StatementUse use(begin);
      ok = stepped(begin);
    }
    for (const std::string& name : toRecord) {
      if (!ok) break;
      StatementUse use(noteAside);
      ok = use.bind(1, name) && stepped(noteAside);
    }
    if (ok) {
      StatementUse use(commit);
      ok = stepped(commit);
    }
    if (!ok) {
      // Told again at the next start; nothing else depends on it.
      Log::warn("prefs: could not note that set-aside copies were reported: ", db.message());
      closeWriter();
      return;
    }
    toRecord.clear();
  }

  void hold(std::string_view key, std::optional<std::variant<std::int32_t, std::string>> value) {
    if (value) {
      values.insert_or_assign(std::string(key),
                              std::visit([](const auto& v) -> StoredValue { return v; }, *value));
    } else if (auto it = values.find(key); it != values.end()) {
      values.erase(it);
    }
    held.insert_or_assign(std::string(key), std::move(value));
    if (batchDepth == 0) flush();
  }
};

SqlitePreferences::SqlitePreferences(std::string path) : impl_(std::make_unique<Impl>()) {
  impl_->path = std::move(path);
  impl_->start();
  Impl::live() = impl_.get();
}

SqlitePreferences::~SqlitePreferences() {
  if (Impl::live() == impl_.get()) Impl::live() = nullptr;
}

void SqlitePreferences::setOnCommitted(std::function<void()> hook) {
  Impl::onCommitted() = std::move(hook);
}

void SqlitePreferences::hostRefused(const std::string& why) {
  Impl* impl = Impl::live();
  if (!impl) return;
  Log::error("prefs: ", impl->path, " saved but not kept (", why, "); play goes on from memory");
  if (impl->told) return;
  impl->fault = Fault::HostRefused;
  impl->addTroubleNotice();
}

bool SqlitePreferences::persistent() const {
  return impl_->fault == Fault::None && !impl_->unread;
}

std::string SqlitePreferences::problem() const {
  return reasonText(impl_->fault);
}

const std::string& SqlitePreferences::movedAsidePath() const {
  return impl_->movedAside;
}

const std::vector<std::string>& SqlitePreferences::intactAsideCopies() const {
  return impl_->intactAside;
}

std::int32_t SqlitePreferences::getInt(std::string_view key, std::int32_t fallback) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return fallback;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

void SqlitePreferences::setInt(std::string_view key, std::int32_t value) {
  impl_->hold(key, value);
}

std::string SqlitePreferences::getString(std::string_view key, std::string_view fallback) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(fallback);
}

void SqlitePreferences::setString(std::string_view key, std::string_view value) {
  impl_->hold(key, std::string(value));
}

bool SqlitePreferences::hasKey(std::string_view key) const {
  return impl_->values.contains(key);
}

void SqlitePreferences::deleteKey(std::string_view key) {
  impl_->hold(key, std::nullopt);
}

void SqlitePreferences::deleteAll() {
  impl_->values.clear();
  impl_->held.clear();
  impl_->clearAll = true;
  if (impl_->batchDepth == 0) impl_->flush();
}

std::optional<StoreNotice> SqlitePreferences::takeNotice() {
  if (impl_->noticeParts.empty()) return std::nullopt;
  StoreNotice notice;
  notice.title = impl_->noticeIsTrouble ? "Progress not saved" : "Saved progress";
  for (const std::string& part : impl_->noticeParts) {
    if (!notice.text.empty()) notice.text += ' ';
    notice.text += part;
  }
  impl_->noticeParts.clear();
  impl_->noticeIsTrouble = false;
  impl_->recordTold();
  return notice;
}

void SqlitePreferences::beginBatch() {
  ++impl_->batchDepth;
}

void SqlitePreferences::endBatch() {
  if (impl_->batchDepth > 0 && --impl_->batchDepth == 0) impl_->flush();
}

}  // namespace scene
