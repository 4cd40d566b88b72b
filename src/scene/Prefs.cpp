#include "scene/Prefs.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>

#include "scene/Files.h"
#include "scene/Log.h"

namespace scene {

// ---- MemoryPreferences ----

std::int32_t MemoryPreferences::getInt(std::string_view key, std::int32_t fallback) const {
  // The map's transparent comparator lets a string_view be looked up without building a
  // std::string.
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // get_if gives null when the key holds a string, so a type mismatch ends in the fallback instead
  // of an exception.
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

void MemoryPreferences::setInt(std::string_view key, std::int32_t value) {
  // Replaces the whole variant, so a key that held a string becomes an integer key.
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
  // Erases through the iterator because std::map's erase by key wants a std::string unless the
  // library has the C++23 overload.
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferences::deleteAll() {
  values_.clear();
}

// ---- SqlitePreferences ----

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

  // Binds without copying: the text must stay unchanged until this object is destroyed. The length
  // is passed explicitly, so text with embedded zero bytes is stored whole. False means too long
  // for SQLite's int length or refused by SQLite.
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

bool isBusy(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

struct SqlitePreferences::Impl {
  std::string path;
  std::string movedAside;
  sqlite3* db = nullptr;
  sqlite3_stmt* selectValue = nullptr;
  sqlite3_stmt* putValue = nullptr;
  sqlite3_stmt* removeKey = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  MemoryPreferences fallback;  // used only when the file cannot be used at all
  int lastCode = SQLITE_OK;

  ~Impl() { close(); }

  void close() {
    for (sqlite3_stmt** stmt : {&selectValue, &putValue, &removeKey, &removeAll}) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string message() const { return db != nullptr ? sqlite3_errmsg(db) : "cannot open"; }

  bool exec(const char* sql) {
    lastCode = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return lastCode == SQLITE_OK;
  }

  // Runs a pragma and returns its first text column, empty on failure.
  std::string pragmaText(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    lastCode = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string out;
    if (lastCode == SQLITE_OK) {
      lastCode = sqlite3_step(stmt);
      if (lastCode == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text != nullptr) out = reinterpret_cast<const char*>(text);
        lastCode = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    return out;
  }

  bool prepare(const char* sql, sqlite3_stmt** stmt) {
    lastCode = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    return lastCode == SQLITE_OK;
  }

  // Opens and checks the file; on failure `why` says what went wrong and nothing stays open.
  bool open(std::string& why) {
    lastCode =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (lastCode == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, 1000);
      std::string mode = pragmaText("PRAGMA journal_mode=WAL");
      if (mode != "wal") {
        why = "journal mode: " + message();
      } else if (!exec("PRAGMA synchronous=FULL")) {
        why = "synchronous: " + message();
      } else if (std::string check = pragmaText("PRAGMA integrity_check"); check != "ok") {
        why = "integrity check: " + (check.empty() ? message() : check);
        if (lastCode == SQLITE_OK) lastCode = SQLITE_CORRUPT;
      } else if (!exec("CREATE TABLE IF NOT EXISTS prefs ("
                       "key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID")) {
        why = "table: " + message();
      } else if (!prepare("SELECT value FROM prefs WHERE key = ?1", &selectValue) ||
                 !prepare("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", &putValue) ||
                 !prepare("DELETE FROM prefs WHERE key = ?1", &removeKey) ||
                 !prepare("DELETE FROM prefs", &removeAll)) {
        why = "statements: " + message();
      } else {
        return true;
      }
    } else {
      why = message();
    }
    close();
    return false;
  }

  // Keeps the broken store (with its journal files) under a new name for inspection.
  bool moveAside() {
    std::error_code ec;
    std::string target;
    for (int n = 1; n < 1000; ++n) {
      target = path + ".corrupt-" + std::to_string(n);
      if (!std::filesystem::exists(target, ec)) break;
    }
    std::filesystem::rename(path, target, ec);
    if (ec) {
      Log::error("prefs: could not move ", path, " aside: ", ec.message());
      return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      if (std::filesystem::exists(path + suffix, ec)) {
        std::filesystem::rename(path + suffix, target + suffix, ec);
      }
    }
    movedAside = target;
    return true;
  }

  void start() {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) createFolder(parent.string());
    bool existed = fileExists(path);
    std::string why;
    if (open(why)) return;
    if (!existed || isBusy(lastCode)) {
      Log::error("prefs: cannot use ", path, " (", why, "); settings last for this run only");
      return;
    }
    Log::error("prefs: ", path, " is unusable (", why, ")");
    if (!moveAside()) {
      Log::error("prefs: settings last for this run only");
      return;
    }
    Log::error("prefs: the old store was moved to ", movedAside, "; starting a fresh one");
    if (!open(why)) {
      Log::error("prefs: cannot create ", path, " (", why, "); settings last for this run only");
    }
  }

  // Returns the stored value's SQLite type (0 when missing); the row stays readable in `use`.
  int find(StatementUse& use, std::string_view key) {
    if (!use.bind(1, key)) return 0;
    int code = use.step();
    if (code == SQLITE_ROW) return sqlite3_column_type(use.get(), 0);
    if (code != SQLITE_DONE) Log::error("prefs: reading \"", key, "\" failed: ", message());
    return 0;
  }

  void write(sqlite3_stmt* stmt, std::string_view key, const std::int32_t* number,
             std::string_view text) {
    StatementUse use(stmt);
    bool bound = use.bind(1, key);
    if (bound && stmt == putValue)
      bound = number != nullptr ? use.bind(2, *number) : use.bind(2, text);
    if (!bound || use.step() != SQLITE_DONE) {
      Log::error("prefs: writing \"", key, "\" failed: ", message());
    }
  }
};

SqlitePreferences::SqlitePreferences(std::string path) : impl_(std::make_unique<Impl>()) {
  // The path must be set before start(), which derives the folder from it. Trouble with the store
  // is kept as a fault and a notice, so the object is usable from memory either way.
  impl_->path = std::move(path);
  impl_->start();
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
SqlitePreferences::~SqlitePreferences() = default;

bool SqlitePreferences::persistent() const {
  return impl_->db != nullptr;
}

const std::string& SqlitePreferences::movedAsidePath() const {
  return impl_->movedAside;
}

std::int32_t SqlitePreferences::getInt(std::string_view key, std::int32_t fallback) const {
  if (!persistent()) return impl_->fallback.getInt(key, fallback);
  StatementUse use(impl_->selectValue);
  if (impl_->find(use, key) != SQLITE_INTEGER) return fallback;
  sqlite3_int64 value = sqlite3_column_int64(use.get(), 0);
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return fallback;
  }
  return static_cast<std::int32_t>(value);
}

void SqlitePreferences::setInt(std::string_view key, std::int32_t value) {
  if (!persistent()) return impl_->fallback.setInt(key, value);
  impl_->write(impl_->putValue, key, &value, {});
}

std::string SqlitePreferences::getString(std::string_view key, std::string_view fallback) const {
  if (!persistent()) return impl_->fallback.getString(key, fallback);
  StatementUse use(impl_->selectValue);
  if (impl_->find(use, key) != SQLITE_TEXT) return std::string(fallback);
  const unsigned char* text = sqlite3_column_text(use.get(), 0);
  int size = sqlite3_column_bytes(use.get(), 0);
  if (text == nullptr || size <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

void SqlitePreferences::setString(std::string_view key, std::string_view value) {
  if (!persistent()) return impl_->fallback.setString(key, value);
  impl_->write(impl_->putValue, key, nullptr, value);
}

bool SqlitePreferences::hasKey(std::string_view key) const {
  if (!persistent()) return impl_->fallback.hasKey(key);
  StatementUse use(impl_->selectValue);
  return impl_->find(use, key) != 0;
}

void SqlitePreferences::deleteKey(std::string_view key) {
  if (!persistent()) return impl_->fallback.deleteKey(key);
  impl_->write(impl_->removeKey, key, nullptr, {});
}

void SqlitePreferences::deleteAll() {
  if (!persistent()) return impl_->fallback.deleteAll();
  StatementUse use(impl_->removeAll);
  if (use.step() != SQLITE_DONE) Log::error("prefs: deleting all failed: ", impl_->message());
}

}  // namespace scene
