#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "DailyStore.h"
#include "DailyVerifier.h"
#include "HttpReply.h"

namespace orbserver {

// A form post to "/daily" may carry a recording: this much, with its %-escapes.
inline constexpr std::size_t kMaxDailyBodyBytes = 1024 * 1024;

struct DailyOptions {
  std::filesystem::path verifier;  // the game; empty: daily results cannot be verified
  int verifiers = 2;               // replays at once
  double cpuSeconds = 30;
  std::uint64_t memoryBytes = 2ull << 30;  // 0: no address-space limit
  double wallSeconds = 60;
  std::int64_t maxWaiting = 10000;  // recordings waiting; past that, uploads are asked to retry
  // Yesterday's board still takes results for this long after midnight (UTC).
  int graceMinutes = 60;
};

// The daily challenge at "/daily" on the sync port: results with their recordings
// ("dailyupload"), and the day's leaderboard ("dailyboard"). A result goes into the store's
// queue at once and the reply says so; a few verifier threads replay the queue in order, apart
// from the request threads, so progress uploads never wait for a replay.
class DailyService {
 public:
  using Now = std::function<std::chrono::system_clock::time_point()>;
  DailyService(DailyOptions options, DailyStore& store, std::filesystem::path workDir,
               Now now = {});
  ~DailyService();
  DailyService(const DailyService&) = delete;
  DailyService& operator=(const DailyService&) = delete;

  static bool handles(std::string_view target);
  // Whether answering this body reads or writes the store (every valid daily request).
  static bool usesStore(std::string_view body);
  HttpReply handle(std::string_view method, std::string_view target, std::string_view contentType,
                   std::string_view body);
  // Stops the verifier threads after the replay each has under way; what waits stays queued.
  void stop();
  // Replays finished since the start (accepted or refused), for tests and the load bench.
  std::int64_t verified() const { return verified_; }

 private:
  HttpReply upload(const struct DailyForm& form);
  HttpReply board(const struct DailyForm& form);
  void work();
  void verify(const DailyStore::Job& job);
  // The version the verifier plays (asked once); nothing when it cannot be run.
  std::optional<std::string> verifierVersion(std::string& why);
  std::string today(int minutesBack = 0) const;

  DailyOptions options_;
  DailyStore& store_;
  VerifierSetup setup_;
  Now now_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::mutex versionMutex_;
  std::optional<std::string> version_;
  std::atomic<std::int64_t> verified_{0};
};

}  // namespace orbserver
