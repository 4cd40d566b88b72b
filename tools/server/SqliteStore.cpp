// The embedded store: one SQLite file, one connection shared by the request threads.

#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>

#include "ProgressStore.h"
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

bool exec(sqlite3* db, const char* sql) {
  Statement s(db, sql);
  const int rc = s.step();
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS devices ("
    " app_id INTEGER NOT NULL,"
    " phone_id TEXT NOT NULL,"
    " first_seen INTEGER NOT NULL,"
    " last_seen INTEGER NOT NULL,"
    " uploads INTEGER NOT NULL DEFAULT 0,"
    " high_score INTEGER NOT NULL DEFAULT 0,"
    " gems INTEGER NOT NULL DEFAULT 0,"
    " star_string TEXT NOT NULL DEFAULT '',"
    " score_string TEXT NOT NULL DEFAULT '',"
    " PRIMARY KEY (app_id, phone_id))";

// The timed and endless modes' best scores, per device of the devices table's identity.
constexpr const char* kModeSchema =
    "CREATE TABLE IF NOT EXISTS mode_scores ("
    " app_id INTEGER NOT NULL,"
    " phone_id TEXT NOT NULL,"
    " mode INTEGER NOT NULL,"
    " best INTEGER NOT NULL,"
    " updated INTEGER NOT NULL,"
    " PRIMARY KEY (app_id, phone_id, mode))";

// Group commit. Operations take turns on the one connection; each runs in a savepoint of a
// transaction that stays open while others wait for their turn, and the last operation of a
// run (or the 64th) commits it with one sync for all. An operation reports success only
// once the commit that holds it has gone through, so an acknowledged upload is on disk.
class CommitBatcher {
 public:
  static constexpr int kMaxBatch = 64;
  explicit CommitBatcher(sqlite3* db) : db_(db) {}

  void takeTurn() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    turn_.wait(lock, [&] { return !busy_; });
    --waiting_;
    busy_ = true;
  }
  // Opens the shared transaction when none is; the batch the caller's work goes in, 0 when
  // no transaction could be begun (BEGIN IMMEDIATE waits for other processes' writes).
  std::uint64_t join() {
    std::lock_guard lock(mutex_);
    if (!open_) {
      if (!exec(db_, "BEGIN IMMEDIATE")) return 0;
      open_ = true;
      ++batch_;
      size_ = 0;
    }
    ++size_;
    return batch_;
  }
  // Ends the caller's turn: commits when nobody waits or the batch is full, else hands the
  // turn on and waits for the commit. True when the batch `mine` (0: none) reached the disk.
  bool leave(std::uint64_t mine) {
    std::unique_lock lock(mutex_);
    if (open_ && sqlite3_get_autocommit(db_)) {
      // The library rolled the whole transaction back (a full disk, an I/O error).
      settle(false);
    }
    if (open_ && (waiting_ == 0 || size_ >= kMaxBatch)) {
      const bool ok = exec(db_, "COMMIT");
      if (!ok && !sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
      settle(ok);
    }
    busy_ = false;
    turn_.notify_one();
    if (mine == 0) return false;
    durable_.wait(lock, [&] { return settled_ >= mine; });
    // Every operation that joined a batch leaves it once; the last one forgets the outcome.
    const auto it = outcomes_.find(mine);
    if (it == outcomes_.end()) return false;
    const bool ok = it->second.ok;
    if (--it->second.members <= 0) outcomes_.erase(it);
    return ok;
  }

 private:
  struct Outcome {
    bool ok = false;
    int members = 0;
  };
  void settle(bool ok) {
    open_ = false;
    settled_ = batch_;
    outcomes_[batch_] = Outcome{ok, size_};
    durable_.notify_all();
  }

  sqlite3* db_;
  std::mutex mutex_;
  std::condition_variable turn_;
  std::condition_variable durable_;
  bool busy_ = false;
  int waiting_ = 0;
  bool open_ = false;
  int size_ = 0;
  std::uint64_t batch_ = 0;
  std::uint64_t settled_ = 0;
  std::map<std::uint64_t, Outcome> outcomes_;
};

class SqliteSession final : public StoreSession {
 public:
  SqliteSession(sqlite3* db, CommitBatcher& batcher) : db_(db), batcher_(batcher) {
    batcher_.takeTurn();
  }
  ~SqliteSession() override {
    rollback();
    if (!left_) batcher_.leave(batch_);
  }

  bool begin() override {
    batch_ = batcher_.join();
    if (batch_ == 0) return false;
    return open_ = exec(db_, "SAVEPOINT op");
  }
  bool commit() override {
    if (!open_) return false;
    open_ = false;
    const bool released = exec(db_, "RELEASE op");
    if (!released) undo();
    left_ = true;
    return batcher_.leave(batch_) && released;
  }
  void rollback() override {
    if (open_) undo();
    open_ = false;
  }
  bool ensureDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now,
                    bool& created) override {
    Statement s(db_,
                "INSERT INTO devices (app_id, phone_id, first_seen, last_seen) "
                "VALUES (?1, ?2, ?3, ?3) ON CONFLICT (app_id, phone_id) DO NOTHING");
    if (!s.bind(1, appId) || !s.bind(2, phoneId) || !s.bind(3, now) || s.step() != SQLITE_DONE)
      return false;
    created = sqlite3_changes(db_) == 1;
    return true;
  }
  std::optional<DeviceRow> readDevice(std::int32_t appId, const std::string& phoneId) override {
    Statement s(
        db_,
        "SELECT uploads, high_score, gems, star_string, score_string, last_seen FROM devices "
        "WHERE app_id = ?1 AND phone_id = ?2");
    if (!s.bind(1, appId) || !s.bind(2, phoneId) || s.step() != SQLITE_ROW) return std::nullopt;
    DeviceRow r;
    r.uploads = s.integer(0);
    r.highScore = s.integer(1);
    r.gems = s.integer(2);
    r.starString = s.text(3);
    r.scoreString = s.text(4);
    r.lastSeen = s.integer(5);
    return r;
  }
  bool writeDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now,
                   const DeviceRow& row) override {
    Statement s(db_,
                "UPDATE devices SET last_seen = ?3, uploads = ?4, high_score = ?5, gems = ?6, "
                "star_string = ?7, score_string = ?8 WHERE app_id = ?1 AND phone_id = ?2");
    return s.bind(1, appId) && s.bind(2, phoneId) && s.bind(3, now) && s.bind(4, row.uploads) &&
           s.bind(5, row.highScore) && s.bind(6, row.gems) && s.bind(7, row.starString) &&
           s.bind(8, row.scoreString) && s.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  }
  bool touchDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now) override {
    Statement s(db_, "UPDATE devices SET last_seen = ?3 WHERE app_id = ?1 AND phone_id = ?2");
    return s.bind(1, appId) && s.bind(2, phoneId) && s.bind(3, now) && s.step() == SQLITE_DONE;
  }
  bool raiseModeScore(std::int32_t appId, const std::string& phoneId, std::int32_t mode,
                      std::int32_t score, std::int64_t now, bool& raised) override {
    Statement s(db_,
                "INSERT INTO mode_scores (app_id, phone_id, mode, best, updated) "
                "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (app_id, phone_id, mode) DO UPDATE "
                "SET best = excluded.best, updated = excluded.updated "
                "WHERE excluded.best > mode_scores.best");
    if (!s.bind(1, appId) || !s.bind(2, phoneId) || !s.bind(3, mode) || !s.bind(4, score) ||
        !s.bind(5, now) || s.step() != SQLITE_DONE)
      return false;
    raised = sqlite3_changes(db_) == 1;
    return true;
  }
  std::optional<std::int64_t> readModeScore(std::int32_t appId, const std::string& phoneId,
                                            std::int32_t mode) override {
    Statement s(db_,
                "SELECT COALESCE(MAX(best), 0) FROM mode_scores "
                "WHERE app_id = ?1 AND phone_id = ?2 AND mode = ?3");
    if (!s.bind(1, appId) || !s.bind(2, phoneId) || !s.bind(3, mode) || s.step() != SQLITE_ROW)
      return std::nullopt;
    return s.integer(0);
  }

 private:
  // Takes back this operation's writes only; the others in the batch stay.
  void undo() {
    if (!sqlite3_get_autocommit(db_)) {
      exec(db_, "ROLLBACK TO op");
      exec(db_, "RELEASE op");
    }
  }

  sqlite3* db_;
  CommitBatcher& batcher_;
  std::uint64_t batch_ = 0;
  bool open_ = false;
  bool left_ = false;
};

class SqliteStore final : public ProgressStore {
 public:
  SqliteStore(sqlite3* db, std::filesystem::path file)
      : db_(db), file_(std::move(file)), batcher_(db) {}
  ~SqliteStore() override { sqlite3_close(db_); }
  std::string describe() const override { return "SQLite " + file_.string(); }

 protected:
  std::unique_ptr<StoreSession> session() override {
    return std::make_unique<SqliteSession>(db_, batcher_);
  }

 private:
  sqlite3* db_;
  std::filesystem::path file_;
  CommitBatcher batcher_;
};

}  // namespace

std::unique_ptr<ProgressStore> openSqliteStore(const std::filesystem::path& file,
                                               std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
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
  auto store = std::make_unique<SqliteStore>(db, file);
  // Other processes on the same file hold its write lock for one short transaction at a time.
  sqlite3_busy_timeout(db, 10000);
  {
    Statement check(db, "PRAGMA integrity_check");
    const bool sound = check.step() == SQLITE_ROW && check.text(0) == "ok";
    if (!sound) {
      error = file.string() +
              " fails its integrity check (or is not a database); move it aside to start afresh";
      return nullptr;
    }
  }
  if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=FULL") ||
      !exec(db, kSchema) || !exec(db, kModeSchema)) {
    error = file.string() + ": cannot set up the store: " + sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

}  // namespace orbserver
