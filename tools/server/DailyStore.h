#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace orbserver {

// The daily challenge's results and the queue of recordings waiting for their replay, in one
// SQLite file of its own (DATA/daily.sqlite3). One row per app, day and device: the device's
// result of that day, first waiting ("pending"), then "accepted" or "refused" with the reason.
// A waiting recording is on disk, so the queue survives a restart and is never dropped.
class DailyStore {
 public:
  static std::unique_ptr<DailyStore> open(const std::filesystem::path& file, std::string& error);
  ~DailyStore();
  DailyStore(const DailyStore&) = delete;
  DailyStore& operator=(const DailyStore&) = delete;

  enum class Submit { Queued, AlreadyWaiting, AlreadyAccepted, QueueFull, Failed };
  // A refused result of the day may be replaced by a new upload; a waiting or accepted one not.
  Submit submit(std::int32_t appId, const std::string& day, const std::string& device,
                const std::string& name, std::int32_t score, const std::string& recording,
                std::int64_t maxWaiting);

  struct Job {
    std::int64_t id = 0;
    std::int32_t appId = 0;
    std::string day;
    std::string device;
    std::int32_t score = 0;
    std::string recording;
  };
  // The oldest waiting recording, marked as under way; nothing when none waits.
  std::optional<Job> takeNext();
  // The replay's verdict. An accepted recording is kept; a refused one is let go.
  bool finish(std::int64_t id, bool accepted, const std::string& reason);
  // Recordings under way when the process stopped wait again.
  int requeueUnfinished();
  std::int64_t waitingCount();

  struct Entry {
    std::string name;
    std::int32_t score = 0;
  };
  struct Board {
    std::vector<Entry> top;    // the day's best accepted results, at most `limit`
    std::int64_t players = 0;  // accepted results of the day
    std::string state;         // the device's own result: "", "pending", "accepted", "refused"
    std::int32_t score = 0;
    std::string reason;
    std::int64_t place = 0;  // 1-based among the accepted, when accepted
    bool ok = true;
  };
  Board board(std::int32_t appId, const std::string& day, const std::string& device, int limit);

 private:
  explicit DailyStore(sqlite3* db) : db_(db) {}
  std::mutex mutex_;  // one connection, taken in turns
  sqlite3* db_;
};

}  // namespace orbserver
