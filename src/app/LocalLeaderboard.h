#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/host/Device.h"

// The desktop's own leaderboard: the best submitted high scores with the day each was reached,
// and the last copy of the level score string handed over with a submission (what a phone's
// platform keeps as the player's saved progress). Kept in one small text file in the data
// folder; written whole and atomically after every change.
class LocalLeaderboard {
 public:
  static constexpr const char* kFileName = "leaderboard.txt";
  static constexpr size_t kMaxEntries = 10;

  struct Entry {
    int score = 0;
    std::string date;  // "YYYY.MM.DD", local date of the submission
  };

  // Reads the file if it exists. An empty path keeps everything in memory.
  explicit LocalLeaderboard(std::string path);

  // Records a score with today's date; false (and nothing kept) when it is not above 0 or
  // does not make the top ten.
  bool submit(int score, const scene::LocalDateTime& when);
  // Best first; among equal scores the earlier one first.
  const std::vector<Entry>& entries() const { return entries_; }

  // The saved level score string; empty when none was handed over yet.
  const std::string& savedScoreString() const { return scoreString_; }
  // Keeps a copy; refused (logged) unless it is digits and "|" only, so the file stays
  // line-based whatever the store held.
  bool setSavedScoreString(std::string_view scores);

  static std::string formatDate(const scene::LocalDateTime& when);

 private:
  void load();
  void save();

  std::string path_;
  std::vector<Entry> entries_;
  std::string scoreString_;
  // Set when the file held lines this version cannot read: they are copied aside before the
  // first rewrite, so nothing of them is lost.
  bool keepAside_ = false;
};
