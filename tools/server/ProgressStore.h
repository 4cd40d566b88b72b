#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orbserver {

// What the sync service keeps of one device of one app.
struct DeviceProgress {
  bool hasProgress = false;  // false until the first upload
  std::int64_t highScore = 0;
  std::int64_t gems = 0;
  std::string starString;
  std::string scoreString;
};

// One stored row as the backends read and write it.
struct DeviceRow {
  std::int64_t lastSeen = 0;  // seconds since the epoch
  std::int64_t uploads = 0;   // uploads applied
  std::int64_t highScore = 0;
  std::int64_t gems = 0;
  std::string starString;
  std::string scoreString;
};

// The fields of one progress upload.
struct UploadData {
  std::int32_t highScore = 0;
  std::int32_t gems = 0;
  std::string starString;
  std::string scoreString;
};

enum class UploadOutcome {
  Failed,     // the store could not be reached or wrote nothing; not acknowledged
  Applied,    // newer than what was kept
  Older,      // behind what is kept: sent before an upload already applied
  Duplicate,  // the same progress and balance as kept
};
const char* toString(UploadOutcome outcome);

// What an upload does to the kept row. A device's level strings and high score only grow, so
// an upload whose progress is behind the kept one was sent before an upload already applied
// and changes nothing; one that adds progress is applied (best of each level, its balance);
// one with the same progress is applied only when it brings another balance.
struct UploadDecision {
  UploadOutcome outcome = UploadOutcome::Applied;
  DeviceRow next;
};
UploadDecision decideUpload(const DeviceRow& kept, const UploadData& sent);

// One connection for one store operation. Each backend speaks its own SQL dialect here; the
// rules live in ProgressStore.
class StoreSession {
 public:
  virtual ~StoreSession() = default;
  // A write transaction; the device rows read inside it stay locked until commit or rollback.
  virtual bool begin() = 0;
  virtual bool commit() = 0;
  virtual void rollback() = 0;
  // Registers the device when unknown; `created` tells whether this call added it.
  virtual bool ensureDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now,
                            bool& created) = 0;
  virtual std::optional<DeviceRow> readDevice(std::int32_t appId, const std::string& phoneId) = 0;
  virtual bool writeDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now,
                           const DeviceRow& row) = 0;
  virtual bool touchDevice(std::int32_t appId, const std::string& phoneId, std::int64_t now) = 0;
  // Keeps `score` as the device's best of `mode` when it beats the kept one (or none is kept);
  // `raised` tells whether it did. The row stays locked until commit or rollback.
  virtual bool raiseModeScore(std::int32_t appId, const std::string& phoneId, std::int32_t mode,
                              std::int32_t score, std::int64_t now, bool& raised) = 0;
  // The kept best of `mode`, 0 when none; nullopt on a failure.
  virtual std::optional<std::int64_t> readModeScore(std::int32_t appId, const std::string& phoneId,
                                                    std::int32_t mode) = 0;
  // The connection was lost (the operation may be tried again on another one).
  virtual bool lost() const { return false; }
};

// Progress per (app id, device id). Every operation runs in one transaction on one session,
// so several server processes may share one database.
class ProgressStore {
 public:
  virtual ~ProgressStore() = default;
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  // The device's progress, registering a device seen for the first time (`isNew` then true).
  // nullopt on a database failure (logged).
  std::optional<DeviceProgress> lookup(std::int32_t appId, const std::string& phoneId, bool& isNew);

  // Applies an upload under the rules of decideUpload, atomically against every other upload
  // of the same device. Anything but Failed is durable when it returns.
  UploadOutcome upload(std::int32_t appId, const std::string& phoneId, const UploadData& sent);

  // Keeps a timed or endless mode's best score of a device: Applied when it beats the kept best
  // (or is the first), Duplicate when equal, Older when lower (nothing changes then). The
  // device table is not touched, so the level progress and its new-device gems stay as they are.
  UploadOutcome uploadModeScore(std::int32_t appId, const std::string& phoneId, std::int32_t mode,
                                std::int32_t score);
  // The kept best of a mode, 0 when none; nullopt on a database failure. For tests and tools.
  std::optional<std::int64_t> modeScore(std::int32_t appId, const std::string& phoneId,
                                        std::int32_t mode);

  // The store in words for the start-up line (no password).
  virtual std::string describe() const = 0;

 protected:
  ProgressStore() = default;
  // nullptr when no connection can be had (logged).
  virtual std::unique_ptr<StoreSession> session() = 0;

 private:
  std::optional<DeviceProgress> lookupOnce(std::int32_t appId, const std::string& phoneId,
                                           bool& isNew, bool& lost);
  UploadOutcome uploadOnce(std::int32_t appId, const std::string& phoneId, const UploadData& sent,
                           bool& lost);
  UploadOutcome modeScoreOnce(std::int32_t appId, const std::string& phoneId, std::int32_t mode,
                              std::int32_t score, bool& lost);
};

// One SQLite file: WAL, full sync, prepared statements only.
std::unique_ptr<ProgressStore> openSqliteStore(const std::filesystem::path& file,
                                               std::string& error);

// A PostgreSQL database through libpq: a small pool of connections, each with its statements
// prepared once. `conninfo` is a libpq connection string or postgresql:// URI.
std::unique_ptr<ProgressStore> openPostgresStore(const std::string& conninfo, int connections,
                                                 std::string& error);

// `database` empty: DATA/sync.sqlite3; "postgresql://..." or "postgres://...": PostgreSQL;
// "sqlite:PATH": that SQLite file.
std::unique_ptr<ProgressStore> openStore(const std::string& database,
                                         const std::filesystem::path& dataDir, int connections,
                                         std::string& error);

// Element-wise maximum of two level strings of the same form ("0|950|3"), as long as the
// longer one. Pieces that are not decimal integers count as 0.
std::string mergeLevelStrings(const std::string& stored, const std::string& sent);

}  // namespace orbserver
