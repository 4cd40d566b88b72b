#include "app/BackgroundCheck.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/LevelChecker.h"
#include "board/LevelRules.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace {

// The level is played as the first level after the built-in twenty.
constexpr int kBuiltIn = 20;
constexpr int kLevelNumber = kBuiltIn + 1;

class Run : public LevelCheckRun {
 public:
  Run(std::string self, const std::string& text, int plays) : self_(std::move(self)) {
    for (int p = 0; p < plays; ++p) jobs_.push_back({kLevelNumber, p});
    for (int l = 1; l <= kBuiltIn; ++l)
      for (int p = 0; p < BackgroundCheck::kRampPlays; ++p) jobs_.push_back({l, p});
    results_.resize(jobs_.size());
    if (scene::kBrowser) {
      scene::Log::error("editor check: no background plays in the browser");
      done_ = static_cast<int>(jobs_.size());
      return;
    }
    // A folder for each worker: one game at a time plays on a data folder.
    for (int w = 0; w < BackgroundCheck::kWorkers; ++w) {
      folders_.push_back(
          LevelChecker::makePlayFolder("edit-check-" + std::to_string(w), {{"EditorCheck", text}}));
      if (folders_.back().empty()) {
        scene::Log::error("editor check: no data folder to play in");
        done_ = static_cast<int>(jobs_.size());
        return;
      }
    }
    for (int w = 0; w < BackgroundCheck::kWorkers; ++w)
      workers_.emplace_back([this, w] { work(folders_[static_cast<size_t>(w)]); });
  }
  ~Run() override {
    cancel();
    for (std::thread& t : workers_) t.join();
    std::error_code ec;
    for (const std::string& f : folders_)
      if (!f.empty()) std::filesystem::remove_all(f, ec);
  }
  int playsDone() const override { return done_.load(); }
  int playsTotal() const override { return static_cast<int>(jobs_.size()); }
  bool finished() const override {
    return stopped_.load() == static_cast<int>(workers_.size()) &&
           (cancelled_ || done_.load() == playsTotal() || workers_.empty());
  }
  void cancel() override { cancelled_ = true; }
  LevelStats level() const override {
    if (cancelled_ && done_.load() < playsTotal()) return {};
    return LevelChecker::stats(pick(kLevelNumber));
  }
  std::vector<LevelStats> ramp() const override {
    if (cancelled_ && done_.load() < playsTotal()) return {};
    std::vector<LevelStats> out;
    for (int l = 1; l <= kBuiltIn; ++l) out.push_back(LevelChecker::stats(pick(l)));
    return out;
  }

 private:
  struct Job {
    int level;
    int play;
  };
  void work(const std::string& folder) {
    for (;;) {
      const size_t k = next_.fetch_add(1);
      if (cancelled_ || k >= jobs_.size()) break;
      const LevelChecker::Play p =
          LevelChecker::playOnce(self_, folder, jobs_[k].level,
                                 LevelRules::kDefaultSeed + static_cast<uint64_t>(jobs_[k].play));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        results_[k] = p;
      }
      ++done_;
    }
    ++stopped_;
  }
  std::vector<LevelChecker::Play> pick(int level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<LevelChecker::Play> out;
    for (size_t k = 0; k < jobs_.size(); ++k)
      if (jobs_[k].level == level) out.push_back(results_[k]);
    return out;
  }

  std::string self_;
  std::vector<std::string> folders_;
  std::vector<Job> jobs_;
  std::vector<LevelChecker::Play> results_;
  mutable std::mutex mutex_;
  std::atomic<size_t> next_{0};
  std::atomic<int> done_{0};
  std::atomic<int> stopped_{0};
  std::atomic<bool> cancelled_{false};
  std::vector<std::thread> workers_;
};

}  // namespace

LevelCheckStarter BackgroundCheck::starter(std::string self) {
  return [self](const std::string& text, int plays) -> std::unique_ptr<LevelCheckRun> {
    return std::make_unique<Run>(self, text, plays);
  };
}
