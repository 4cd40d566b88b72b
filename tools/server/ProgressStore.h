#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace orbserver {

// What the sync service keeps of one device of one app.
struct DeviceProgress {
  bool hasProgress = false;  // false until the first upload
  std::int64_t highScore = 0;
  std::int64_t gems = 0;
  std::string starString;
  std::string scoreString;
};

// Progress per (app id, device id) in one SQLite file: WAL, full sync, prepared statements
// only. Request threads share one connection behind a lock.
class ProgressStore {
 public:
  // Opens or creates `file`; a store that fails its integrity check is refused, never emptied.
  static std::unique_ptr<ProgressStore> open(const std::filesystem::path& file, std::string& error);
  ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  // The device's progress, registering a device seen for the first time (`isNew` then true).
  // nullopt on a database failure (logged).
  std::optional<DeviceProgress> lookup(std::int32_t appId, const std::string& phoneId, bool& isNew);

  // Merges an upload: the best of each level and of the high score, the latest gem balance.
  // false on a database failure (logged).
  bool upload(std::int32_t appId, const std::string& phoneId, std::int32_t highScore,
              std::int32_t gems, const std::string& starString, const std::string& scoreString);

 private:
  explicit ProgressStore(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  sqlite3* db_;
  std::mutex mutex_;
};

// Element-wise maximum of two level strings of the same form ("0|950|3"), as long as the
// longer one. Pieces that are not decimal integers count as 0.
std::string mergeLevelStrings(const std::string& stored, const std::string& sent);

}  // namespace orbserver
