// The shared store: a PostgreSQL database that several server processes may use at once.

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "ProgressStore.h"
#include "ServerLog.h"

namespace orbserver {
namespace {

// Start-up runs this against new and existing databases alike. IF NOT EXISTS leaves an existing
// table as it is, so editing a column here does not change a database that already has one. The
// primary key is what ON CONFLICT in kEnsure relies on, and the default of 0 uploads is how
// decideUpload recognises a device that has sent nothing yet.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS devices ("
    " app_id INTEGER NOT NULL,"
    " phone_id TEXT NOT NULL,"
    " first_seen BIGINT NOT NULL,"
    " last_seen BIGINT NOT NULL,"
    " uploads BIGINT NOT NULL DEFAULT 0,"
    " high_score BIGINT NOT NULL DEFAULT 0,"
    " gems BIGINT NOT NULL DEFAULT 0,"
    " star_string TEXT NOT NULL DEFAULT '',"
    " score_string TEXT NOT NULL DEFAULT '',"
    " PRIMARY KEY (app_id, phone_id))";

// The timed and endless modes' best scores, per device of the devices table's identity.
constexpr const char* kModeSchema =
    "CREATE TABLE IF NOT EXISTS mode_scores ("
    " app_id INTEGER NOT NULL,"
    " phone_id TEXT NOT NULL,"
    " mode INTEGER NOT NULL,"
    " best BIGINT NOT NULL,"
    " updated BIGINT NOT NULL,"
    " PRIMARY KEY (app_id, phone_id, mode))";

struct Prepared {
  const char* name;
  const char* sql;
  int params;
};
constexpr Prepared kEnsure{"orb_ensure",
                           "INSERT INTO devices (app_id, phone_id, first_seen, last_seen) "
                           "VALUES ($1, $2, $3, $3) ON CONFLICT (app_id, phone_id) DO NOTHING",
                           3};
// The row lock makes uploads of one device wait for each other, in any process.
constexpr Prepared kRead{
    "orb_read",
    "SELECT uploads, high_score, gems, star_string, score_string, last_seen FROM "
    "devices WHERE app_id = $1 AND phone_id = $2 FOR UPDATE",
    2};
constexpr Prepared kWrite{"orb_write",
                          "UPDATE devices SET last_seen = $3, uploads = $4, high_score = $5, "
                          "gems = $6, star_string = $7, score_string = $8 WHERE app_id = $1 AND "
                          "phone_id = $2",
                          8};
constexpr Prepared kTouch{
    "orb_touch", "UPDATE devices SET last_seen = $3 WHERE app_id = $1 AND phone_id = $2", 3};
// A conflicting row is locked even when the best is not raised, so uploads of one device's
// mode wait for each other.
constexpr Prepared kRaiseMode{
    "orb_raise_mode",
    "INSERT INTO mode_scores (app_id, phone_id, mode, best, updated) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (app_id, phone_id, mode) DO UPDATE SET best = excluded.best, "
    "updated = excluded.updated WHERE excluded.best > mode_scores.best",
    5};
constexpr Prepared kReadMode{"orb_read_mode",
                             "SELECT COALESCE(MAX(best), 0) FROM mode_scores WHERE app_id = $1 "
                             "AND phone_id = $2 AND mode = $3",
                             3};
constexpr const Prepared* kStatements[] = {&kEnsure, &kRead,      &kWrite,
                                           &kTouch,  &kRaiseMode, &kReadMode};

// Clears on every path out of a function.
class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return r_; }
  // libpq may hand back a null result, for example when memory runs out; it counts as a fatal
  // error, so ok() needs just one comparison.
  ExecStatusType status() const { return r_ ? PQresultStatus(r_) : PGRES_FATAL_ERROR; }

 private:
  PGresult* r_;
};

// Logs a failure as well as reporting it. Without a result object the reason can only come from
// the connection.
bool ok(PGconn* conn, const Result& r, ExecStatusType want, const char* what) {
  if (r.status() == want) return true;
  ServerLog::line(
      "store: ", what, " failed: ",
      ServerLog::printable(r.get() ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn)));
  return false;
}

// Only for SQL that returns no rows: a SELECT ends in PGRES_TUPLES_OK and would be reported here
// as failed.
bool command(PGconn* conn, const char* sql) {
  Result r(PQexec(conn, sql));
  return ok(conn, r, PGRES_COMMAND_OK, sql);
}

PGconn* connectOnly(const std::string& conninfo, std::string& error) {
  // The caller's own settings come last and win over these defaults.
  const char* keys[] = {"connect_timeout", "application_name", "options", "dbname", nullptr};
  // The connect timeout is in seconds, the statement timeout in milliseconds. The latter also ends
  // a wait for a row lock, so a blocked kRead fails after 10 s. A caller that passes its own
  // `options` replaces that whole value.
  const char* values[] = {"5", "orbelle-server", "-c statement_timeout=10000", conninfo.c_str(),
                          nullptr};
  // The final 1 makes libpq expand `dbname` as a full connection string or URI instead of taking
  // it as a plain database name.
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    // The message belongs to the connection, so it is copied into `error` before PQfinish frees
    // it. A failed connection object still has to be finished.
    error = "cannot connect to PostgreSQL: " +
            ServerLog::printable(conn ? PQerrorMessage(conn) : "out of memory", 300);
    PQfinish(conn);
    return nullptr;
  }
  // Notices ("relation already exists, skipping") are not errors; keep them off stderr.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  return conn;
}

// Prepared statements live in one server session, so each new connection needs this. On failure
// the connection stays open and the caller must finish it.
bool prepareAll(PGconn* conn, std::string& error) {
  for (const Prepared* p : kStatements) {
    Result r(PQprepare(conn, p->name, p->sql, p->params, nullptr));
    if (!ok(conn, r, PGRES_COMMAND_OK, p->name)) {
      error = std::string("cannot prepare ") + p->name;
      return false;
    }
  }
  return true;
}

// A connection with the store's statements prepared on it.
PGconn* connect(const std::string& conninfo, std::string& error) {
  // Does not create the table: openPostgresStore has done that before the pool exists, and
  // preparing would fail without it.
  PGconn* conn = connectOnly(conninfo, error);
  if (conn && !prepareAll(conn, error)) {
    PQfinish(conn);
    return nullptr;
  }
  return conn;
}

class PostgresStore;

class PostgresSession final : public StoreSession {
 public:
  PostgresSession(PostgresStore& store, PGconn* conn) : store_(store), conn_(conn) {}
  ~PostgresSession() override;

  bool begin() override { return open_ = command(conn_, "BEGIN"); }
  bool commit() override {
    if (!open_) return false;
    open_ = false;
    return command(conn_, "COMMIT");
  }
  void rollback() override {
    if (open_ && PQstatus(conn_) == CONNECTION_OK) command(conn_, "ROLLBACK");
    open_ = false;
  }
  bool ensureDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now,
                    bool& created) override {
    const std::string a = std::to_string(appId), t = std::to_string(now);
    const char* params[] = {a.c_str(), phoneId.c_str(), t.c_str()};
    Result r(run(kEnsure, params));
    if (!ok(conn_, r, PGRES_COMMAND_OK, kEnsure.name)) return false;
    created = std::string_view(PQcmdTuples(r.get())) == "1";
    return true;
  }
  std::optional<DeviceRow> readDevice(std::int32_t appId, const std::string& phoneId) override {
    const std::string a = std::to_string(appId);
    const char* params[] = {a.c_str(), phoneId.c_str()};
    Result r(run(kRead, params));
    if (!ok(conn_, r, PGRES_TUPLES_OK, kRead.name) || PQntuples(r.get()) != 1) return std::nullopt;
    DeviceRow row;
    row.uploads = std::stoll(PQgetvalue(r.get(), 0, 0));
    row.highScore = std::stoll(PQgetvalue(r.get(), 0, 1));
    row.gems = std::stoll(PQgetvalue(r.get(), 0, 2));
    row.starString = PQgetvalue(r.get(), 0, 3);
    row.scoreString = PQgetvalue(r.get(), 0, 4);
    row.lastSeen = std::stoll(PQgetvalue(r.get(), 0, 5));
    return row;
  }
  bool writeDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now,
                   const DeviceRow& row) override {
    const std::string a = std::to_string(appId), t = std::to_string(now),
                      u = std::to_string(row.uploads), h = std::to_string(row.highScore),
                      g = std::to_string(row.gems);
    const char* params[] = {a.c_str(),
                            phoneId.c_str(),
                            t.c_str(),
                            u.c_str(),
                            h.c_str(),
                            g.c_str(),
                            row.starString.c_str(),
                            row.scoreString.c_str()};
    Result r(run(kWrite, params));
    return ok(conn_, r, PGRES_COMMAND_OK, kWrite.name) &&
           std::string_view(PQcmdTuples(r.get())) == "1";
  }
  bool touchDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now) override {
    const std::string a = std::to_string(appId), t = std::to_string(now);
    const char* params[] = {a.c_str(), phoneId.c_str(), t.c_str()};
    Result r(run(kTouch, params));
    return ok(conn_, r, PGRES_COMMAND_OK, kTouch.name);
  }
  bool raiseModeScore(std::int32_t appId, const std::string& phoneId, std::int32_t mode,
                      std::int32_t score, std::int64_t now, bool& raised) override {
    const std::string a = std::to_string(appId), m = std::to_string(mode),
                      sc = std::to_string(score), t = std::to_string(now);
    const char* params[] = {a.c_str(), phoneId.c_str(), m.c_str(), sc.c_str(), t.c_str()};
    Result r(run(kRaiseMode, params));
    if (!ok(conn_, r, PGRES_COMMAND_OK, kRaiseMode.name)) return false;
    raised = std::string_view(PQcmdTuples(r.get())) == "1";
    return true;
  }
  std::optional<std::int64_t> readModeScore(std::int32_t appId, const std::string& phoneId,
                                            std::int32_t mode) override {
    const std::string a = std::to_string(appId), m = std::to_string(mode);
    const char* params[] = {a.c_str(), phoneId.c_str(), m.c_str()};
    Result r(run(kReadMode, params));
    if (!ok(conn_, r, PGRES_TUPLES_OK, kReadMode.name) || PQntuples(r.get()) != 1)
      return std::nullopt;
    return std::stoll(PQgetvalue(r.get(), 0, 0));
  }
  bool lost() const override { return PQstatus(conn_) != CONNECTION_OK; }

 private:
  // N comes from the array itself, so the count sent always fits the array, but nothing here
  // compares it with p.params.
  template <std::size_t N>
  PGresult* run(const Prepared& p, const char* (&params)[N]) {
    static_assert(N > 0);
    // Null lengths and formats mean text parameters, and the last 0 asks for text results, which
    // readDevice depends on.
    return PQexecPrepared(conn_, p.name, static_cast<int>(N), params, nullptr, nullptr, 0);
  }

  PostgresStore& store_;
  PGconn* conn_;
  bool open_ = false;
};

// A small pool: connections are opened when needed up to the limit and kept for reuse; a
// broken one is dropped and replaced by a fresh one on a later request.
class PostgresStore final : public ProgressStore {
 public:
  // Takes ownership of `first`, which is already connected and prepared, so the count of open
  // connections starts at 1.
  PostgresStore(std::string conninfo, int limit, std::string description, PGconn* first)
      : conninfo_(std::move(conninfo)),
        limit_(limit),
        description_(std::move(description)),
        idle_{first},
        open_(1) {}
  ~PostgresStore() override {
    // Closes idle connections only. A session still in use would later call give() or drop() on
    // this object, so sessions must be gone first.
    for (PGconn* c : idle_) PQfinish(c);
  }
  std::string describe() const override { return description_; }

  void give(PGconn* conn) {
    std::lock_guard lock(mutex_);
    idle_.push_back(conn);
    ready_.notify_one();
  }
  void drop(PGconn* conn) {
    // Closed outside the lock so that other threads need not wait for it. The lowered count then
    // lets one waiter open a replacement.
    PQfinish(conn);
    std::lock_guard lock(mutex_);
    --open_;
    ready_.notify_one();
  }

 protected:
  std::unique_ptr<StoreSession> session() override {
    std::unique_lock lock(mutex_);
    // Wakes for an idle connection or for room to open one, and releases the mutex while waiting.
    const bool got = ready_.wait_for(lock, std::chrono::seconds(10),
                                     [&] { return !idle_.empty() || open_ < limit_; });
    if (!got) {
      ServerLog::line("store: no PostgreSQL connection free for 10 s");
      return nullptr;
    }
    if (!idle_.empty()) {
      PGconn* c = idle_.back();
      idle_.pop_back();
      return std::make_unique<PostgresSession>(*this, c);
    }
    // The slot is reserved before unlocking, so threads connecting at the same time cannot pass
    // the limit: with limit 8 and 7 open, this caller makes it 8 and the next one waits.
    // Connecting can take seconds, and give() and drop() need the mutex meanwhile.
    ++open_;
    lock.unlock();
    std::string error;
    PGconn* c = connect(conninfo_, error);
    if (!c) {
      ServerLog::line("store: ", error);
      lock.lock();
      // Hands the reserved slot back; without this each failed connect would shrink the pool for
      // good.
      --open_;
      ready_.notify_one();
      return nullptr;
    }
    return std::make_unique<PostgresSession>(*this, c);
  }

 private:
  std::string conninfo_;
  int limit_;
  std::string description_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<PGconn*> idle_;
  // Counts idle, lent and still connecting ones together, so it can exceed idle_.size() but not
  // limit_.
  int open_ = 0;
};

PostgresSession::~PostgresSession() {
  // Reached without a commit, this undoes the work. Only a healthy connection outside any
  // transaction goes back to the pool, so the next user inherits no locks or aborted transaction.
  rollback();
  if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE)
    store_.give(conn_);
  else
    store_.drop(conn_);
}

}  // namespace

std::unique_ptr<ProgressStore> openPostgresStore(const std::string& conninfo, int connections,
                                                 std::string& error) {
  if (connections < 1) connections = 1;
  PGconn* conn = connectOnly(conninfo, error);
  if (!conn) return nullptr;
  // Processes starting together create the table one at a time.
  bool ready = command(conn, "BEGIN");
  if (ready) {
    Result lock(PQexec(conn, "SELECT pg_advisory_xact_lock(7538)"));
    ready = ok(conn, lock, PGRES_TUPLES_OK, "the set-up lock");
  }
  ready = ready && command(conn, kSchema) && command(conn, kModeSchema) && command(conn, "COMMIT");
  if (!ready) {
    error = "cannot set up the store's tables: " + ServerLog::printable(PQerrorMessage(conn), 300);
    PQfinish(conn);
    return nullptr;
  }
  if (!prepareAll(conn, error)) {
    PQfinish(conn);
    return nullptr;
  }
  const char* host = PQhost(conn);
  const char* port = PQport(conn);
  const char* db = PQdb(conn);
  std::string description = std::string("PostgreSQL database ") + (db ? db : "?") + " on " +
                            (host ? host : "?") + " port " + (port ? port : "?") + ", up to " +
                            std::to_string(connections) + " connections";
  return std::make_unique<PostgresStore>(conninfo, connections, std::move(description), conn);
}

}  // namespace orbserver
