#include "DailyStore.h"

#include <sqlite3.h>

#include <chrono>

#include "ServerLog.h"

namespace orbserver {
namespace {

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      ServerLog::line("daily store: cannot prepare a statement: ", sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& bind(int i, std::int64_t v) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Stmt& bind(int i, const std::string& v) {
    if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int step() {
    if (!stmt_) return SQLITE_ERROR;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      ServerLog::line("daily store: statement failed: ", sqlite3_errmsg(db_));
    return rc;
  }
  bool run() {
    const int rc = step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  std::int64_t integer(int c) { return sqlite3_column_int64(stmt_, c); }
  std::string text(int c) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
    const int n = sqlite3_column_bytes(stmt_, c);
    return p && n > 0 ? std::string(p, static_cast<std::size_t>(n)) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  ServerLog::line("daily store: ", message ? message : "failed", " (", sql, ")");
  sqlite3_free(message);
  return false;
}

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS daily ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " app_id INTEGER NOT NULL,"
    " day TEXT NOT NULL,"
    " device TEXT NOT NULL,"
    " name TEXT NOT NULL DEFAULT '',"
    " score INTEGER NOT NULL,"
    " state TEXT NOT NULL,"  // pending, verifying, accepted, refused
    " reason TEXT NOT NULL DEFAULT '',"
    " recording BLOB,"
    " received INTEGER NOT NULL,"
    " verified INTEGER,"
    " UNIQUE (app_id, day, device));"
    "CREATE INDEX IF NOT EXISTS daily_waiting ON daily (state, id);"
    "CREATE INDEX IF NOT EXISTS daily_board ON daily (app_id, day, state, score);";

}  // namespace

std::unique_ptr<DailyStore> DailyStore::open(const std::filesystem::path& file,
                                             std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    error = "cannot open the daily store " + file.string() + ": " +
            (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  std::unique_ptr<DailyStore> store(new DailyStore(db));
  {
    Stmt check(db, "PRAGMA quick_check");
    if (check.step() != SQLITE_ROW || check.text(0) != "ok") {
      error = "the daily store " + file.string() + " fails its integrity check";
      return nullptr;
    }
  }
  if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=FULL") ||
      !exec(db, kSchema)) {
    error = "cannot set up the daily store " + file.string() + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

DailyStore::~DailyStore() {
  sqlite3_close(db_);
}

DailyStore::Submit DailyStore::submit(std::int32_t appId, const std::string& day,
                                      const std::string& device, const std::string& name,
                                      std::int32_t score, const std::string& recording,
                                      std::int64_t maxWaiting) {
  std::lock_guard lock(mutex_);
  if (!exec(db_, "BEGIN IMMEDIATE")) return Submit::Failed;
  auto rollback = [&](Submit s) {
    exec(db_, "ROLLBACK");
    return s;
  };
  {
    Stmt kept(db_, "SELECT state FROM daily WHERE app_id = ?1 AND day = ?2 AND device = ?3");
    kept.bind(1, appId).bind(2, day).bind(3, device);
    const int rc = kept.step();
    if (rc == SQLITE_ROW) {
      const std::string state = kept.text(0);
      if (state == "accepted") return rollback(Submit::AlreadyAccepted);
      if (state != "refused") return rollback(Submit::AlreadyWaiting);
    } else if (rc != SQLITE_DONE) {
      return rollback(Submit::Failed);
    }
  }
  {
    Stmt count(db_, "SELECT count(*) FROM daily WHERE state IN ('pending', 'verifying')");
    if (count.step() != SQLITE_ROW) return rollback(Submit::Failed);
    if (count.integer(0) >= maxWaiting) return rollback(Submit::QueueFull);
  }
  Stmt drop(db_, "DELETE FROM daily WHERE app_id = ?1 AND day = ?2 AND device = ?3");
  Stmt add(db_,
           "INSERT INTO daily (app_id, day, device, name, score, state, recording, received)"
           " VALUES (?1, ?2, ?3, ?4, ?5, 'pending', ?6, ?7)");
  drop.bind(1, appId).bind(2, day).bind(3, device);
  add.bind(1, appId).bind(2, day).bind(3, device).bind(4, name).bind(5, score);
  add.bind(6, recording).bind(7, nowSeconds());
  if (!drop.run() || !add.run()) return rollback(Submit::Failed);
  if (!exec(db_, "COMMIT")) return rollback(Submit::Failed);
  return Submit::Queued;
}

std::optional<DailyStore::Job> DailyStore::takeNext() {
  std::lock_guard lock(mutex_);
  Stmt next(db_,
            "SELECT id, app_id, day, device, score, recording FROM daily WHERE state = 'pending'"
            " ORDER BY id LIMIT 1");
  if (next.step() != SQLITE_ROW) return std::nullopt;
  Job job;
  job.id = next.integer(0);
  job.appId = static_cast<std::int32_t>(next.integer(1));
  job.day = next.text(2);
  job.device = next.text(3);
  job.score = static_cast<std::int32_t>(next.integer(4));
  job.recording = next.text(5);
  Stmt mark(db_, "UPDATE daily SET state = 'verifying' WHERE id = ?1");
  mark.bind(1, job.id);
  if (!mark.run()) return std::nullopt;
  return job;
}

bool DailyStore::finish(std::int64_t id, bool accepted, const std::string& reason) {
  std::lock_guard lock(mutex_);
  Stmt done(db_, accepted ? "UPDATE daily SET state = 'accepted', reason = ?2, verified = ?3"
                            " WHERE id = ?1"
                          : "UPDATE daily SET state = 'refused', reason = ?2, verified = ?3,"
                            " recording = NULL WHERE id = ?1");
  done.bind(1, id).bind(2, reason).bind(3, nowSeconds());
  return done.run();
}

int DailyStore::requeueUnfinished() {
  std::lock_guard lock(mutex_);
  Stmt again(db_, "UPDATE daily SET state = 'pending' WHERE state = 'verifying'");
  if (!again.run()) return 0;
  return sqlite3_changes(db_);
}

std::int64_t DailyStore::waitingCount() {
  std::lock_guard lock(mutex_);
  Stmt count(db_, "SELECT count(*) FROM daily WHERE state IN ('pending', 'verifying')");
  return count.step() == SQLITE_ROW ? count.integer(0) : 0;
}

DailyStore::Board DailyStore::board(std::int32_t appId, const std::string& day,
                                    const std::string& device, int limit) {
  std::lock_guard lock(mutex_);
  Board b;
  Stmt top(db_,
           "SELECT name, score FROM daily WHERE app_id = ?1 AND day = ?2 AND state = 'accepted'"
           " ORDER BY score DESC, id LIMIT ?3");
  top.bind(1, appId).bind(2, day).bind(3, limit);
  int rc;
  while ((rc = top.step()) == SQLITE_ROW)
    b.top.push_back({top.text(0), static_cast<std::int32_t>(top.integer(1))});
  if (rc != SQLITE_DONE) b.ok = false;
  Stmt count(db_,
             "SELECT count(*) FROM daily WHERE app_id = ?1 AND day = ?2 AND state = 'accepted'");
  count.bind(1, appId).bind(2, day);
  if (count.step() == SQLITE_ROW)
    b.players = count.integer(0);
  else
    b.ok = false;
  if (device.empty()) return b;
  Stmt own(db_,
           "SELECT id, state, score, reason FROM daily WHERE app_id = ?1 AND day = ?2 AND"
           " device = ?3");
  own.bind(1, appId).bind(2, day).bind(3, device);
  rc = own.step();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) b.ok = false;
    return b;
  }
  const std::int64_t id = own.integer(0);
  b.state = own.text(1) == "verifying" ? "pending" : own.text(1);
  b.score = static_cast<std::int32_t>(own.integer(2));
  b.reason = own.text(3);
  if (b.state == "accepted") {
    Stmt above(db_,
               "SELECT count(*) FROM daily WHERE app_id = ?1 AND day = ?2 AND state = 'accepted'"
               " AND (score > ?3 OR (score = ?3 AND id < ?4))");
    above.bind(1, appId).bind(2, day).bind(3, b.score).bind(4, id);
    if (above.step() == SQLITE_ROW)
      b.place = above.integer(0) + 1;
    else
      b.ok = false;
  }
  return b;
}

}  // namespace orbserver
