#include "ProgressStore.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <vector>

#include "FormFields.h"
#include "ServerLog.h"

namespace orbserver {
namespace {

// Finalises on every path out of a function.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      ServerLog::line("store: cannot prepare a statement: ", sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  bool bind(int index, std::int64_t v) {
    return stmt_ && sqlite3_bind_int64(stmt_, index, v) == SQLITE_OK;
  }
  bool bind(int index, const std::string& v) {
    return stmt_ && sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()),
                                      SQLITE_TRANSIENT) == SQLITE_OK;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() {
    if (!stmt_) return SQLITE_ERROR;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      ServerLog::line("store: statement failed: ", sqlite3_errmsg(db_));
    return rc;
  }
  std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string text(int column) {
    const auto* p = sqlite3_column_text(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    if (!p || n <= 0) return {};
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<std::int64_t> pieces(const std::string& text) {
  std::vector<std::int64_t> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    const auto v = parseCount(std::string_view(text).substr(start, end - start));
    out.push_back(v ? *v : 0);
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string mergeLevelStrings(const std::string& stored, const std::string& sent) {
  std::vector<std::int64_t> a = pieces(stored);
  const std::vector<std::int64_t> b = pieces(sent);
  if (a.size() < b.size()) a.resize(b.size(), 0);
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] > a[i]) a[i] = b[i];
  }
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i > 0) out.push_back('|');
    out += std::to_string(a[i]);
  }
  return out;
}

std::unique_ptr<ProgressStore> ProgressStore::open(const std::filesystem::path& file,
                                                   std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error = "cannot create the data folder " + file.parent_path().string() + ": " + ec.message();
    return nullptr;
  }
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<ProgressStore> store(new ProgressStore(db));
  sqlite3_busy_timeout(db, 2000);
  {
    Statement check(db, "PRAGMA integrity_check");
    const bool sound = check.step() == SQLITE_ROW && check.text(0) == "ok";
    if (!sound) {
      error = file.string() +
              " fails its integrity check (or is not a database); move it aside to start afresh";
      return nullptr;
    }
  }
  if (!store->exec("PRAGMA journal_mode=WAL") || !store->exec("PRAGMA synchronous=FULL") ||
      !store->exec("CREATE TABLE IF NOT EXISTS devices ("
                   " app_id INTEGER NOT NULL,"
                   " phone_id TEXT NOT NULL,"
                   " first_seen INTEGER NOT NULL,"
                   " last_seen INTEGER NOT NULL,"
                   " uploads INTEGER NOT NULL DEFAULT 0,"
                   " high_score INTEGER NOT NULL DEFAULT 0,"
                   " gems INTEGER NOT NULL DEFAULT 0,"
                   " star_string TEXT NOT NULL DEFAULT '',"
                   " score_string TEXT NOT NULL DEFAULT '',"
                   " PRIMARY KEY (app_id, phone_id))")) {
    error = file.string() + ": cannot set up the store: " + sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

ProgressStore::~ProgressStore() {
  sqlite3_close(db_);
}

bool ProgressStore::exec(const char* sql) {
  Statement s(db_, sql);
  const int rc = s.step();
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

std::optional<DeviceProgress> ProgressStore::lookup(std::int32_t appId, const std::string& phoneId,
                                                    bool& isNew) {
  std::lock_guard lock(mutex_);
  isNew = false;
  Statement select(db_,
                   "SELECT uploads, high_score, gems, star_string, score_string FROM devices "
                   "WHERE app_id = ?1 AND phone_id = ?2");
  if (!select.bind(1, appId) || !select.bind(2, phoneId)) return std::nullopt;
  const int rc = select.step();
  if (rc == SQLITE_DONE) {
    Statement insert(db_,
                     "INSERT INTO devices (app_id, phone_id, first_seen, last_seen) "
                     "VALUES (?1, ?2, ?3, ?3)");
    if (!insert.bind(1, appId) || !insert.bind(2, phoneId) || !insert.bind(3, nowSeconds()) ||
        insert.step() != SQLITE_DONE)
      return std::nullopt;
    isNew = true;
    return DeviceProgress{};
  }
  if (rc != SQLITE_ROW) return std::nullopt;
  DeviceProgress p;
  p.hasProgress = select.integer(0) > 0;
  p.highScore = select.integer(1);
  p.gems = select.integer(2);
  p.starString = select.text(3);
  p.scoreString = select.text(4);
  Statement touch(db_, "UPDATE devices SET last_seen = ?3 WHERE app_id = ?1 AND phone_id = ?2");
  if (!touch.bind(1, appId) || !touch.bind(2, phoneId) || !touch.bind(3, nowSeconds()) ||
      touch.step() != SQLITE_DONE)
    return std::nullopt;
  return p;
}

bool ProgressStore::upload(std::int32_t appId, const std::string& phoneId, std::int32_t highScore,
                           std::int32_t gems, const std::string& starString,
                           const std::string& scoreString) {
  std::lock_guard lock(mutex_);
  if (!exec("BEGIN IMMEDIATE")) return false;
  bool ok = false;
  do {
    Statement select(db_,
                     "SELECT high_score, star_string, score_string FROM devices WHERE app_id = ?1 "
                     "AND phone_id = ?2");
    if (!select.bind(1, appId) || !select.bind(2, phoneId)) break;
    const int rc = select.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) break;
    std::int64_t best = highScore;
    std::string stars = starString;
    std::string scores = scoreString;
    if (rc == SQLITE_ROW) {
      if (select.integer(0) > best) best = select.integer(0);
      stars = mergeLevelStrings(select.text(1), starString);
      scores = mergeLevelStrings(select.text(2), scoreString);
    }
    Statement write(db_,
                    "INSERT INTO devices (app_id, phone_id, first_seen, last_seen, uploads, "
                    "high_score, gems, star_string, score_string) VALUES (?1, ?2, ?3, ?3, 1, ?4, "
                    "?5, ?6, ?7) ON CONFLICT (app_id, phone_id) DO UPDATE SET last_seen = ?3, "
                    "uploads = uploads + 1, high_score = ?4, gems = ?5, star_string = ?6, "
                    "score_string = ?7");
    if (!write.bind(1, appId) || !write.bind(2, phoneId) || !write.bind(3, nowSeconds()) ||
        !write.bind(4, best) || !write.bind(5, gems) || !write.bind(6, stars) ||
        !write.bind(7, scores) || write.step() != SQLITE_DONE)
      break;
    ok = true;
  } while (false);
  if (!exec(ok ? "COMMIT" : "ROLLBACK")) return false;
  return ok;
}

}  // namespace orbserver
