#include "app/LocalLeaderboard.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "scene/core/Number.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace {

constexpr std::string_view kHeader = "orbelle leaderboard 1";
constexpr size_t kFileCap = 64 * 1024;
// Far enough below kFileCap that a file with the longest progress string and ten score lines can
// still be read back.
constexpr size_t kScoreStringCap = 16 * 1024;

bool parseScore(std::string_view s, int& out) {
  return scene::parseNumber(s, out) && out > 0;
}

// "YYYY.MM.DD" with plausible numbers.
bool isDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '.' || s[7] != '.') return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

bool isScoreString(std::string_view s) {
  // No space can get in, so load reads the string back as one word of its line.
  return !s.empty() && s.size() <= kScoreStringCap &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '|'; });
}

}  // namespace

LocalLeaderboard::LocalLeaderboard(std::string path) : path_(std::move(path)) {
  load();
}

std::string LocalLeaderboard::formatDate(const scene::LocalDateTime& when) {
  char buf[32];
  // The clamps hold each field to its width, so the text has the ten characters isDate asks for on
  // loading. Month 13 is written as 12.
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", std::clamp(when.year, 0, 9999),
                std::clamp(when.month, 1, 12), std::clamp(when.day, 1, 31));
  return buf;
}

bool LocalLeaderboard::submit(int score, const scene::LocalDateTime& when) {
  if (score <= 0) return false;
  // After every entry of equal score, so the first to reach a score keeps its place.
  const auto at = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.score < score; });
  // With the list sorted, the position is the rank. When ten entries all equal or beat the score,
  // the position is 10 and the score is refused.
  if (static_cast<size_t>(at - entries_.begin()) >= kMaxEntries) return false;
  entries_.insert(at, {score, formatDate(when)});
  if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
  // A failed write is only logged: the entry stays in memory and the result is still true.
  save();
  return true;
}

bool LocalLeaderboard::setSavedScoreString(std::string_view scores) {
  if (!isScoreString(scores)) {
    // The log gets at most 80 bytes, with control characters replaced so that the message stays on
    // one line.
    std::string shown(scores.substr(0, 80));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    scene::Log::warn("leaderboard: level score string not kept (not digits and |): ", shown);
    return false;
  }
  if (scoreString_ == scores) return true;
  scoreString_ = std::string(scores);
  save();
  return true;
}

void LocalLeaderboard::load() {
  if (path_.empty() || !scene::fileExists(path_)) return;
  const auto text = scene::readText(path_, kFileCap);
  if (!text) {
    scene::Log::warn("leaderboard: ", path_, " cannot be read; it is kept and a new one starts");
    keepAside_ = true;
    return;
  }
  std::istringstream in(*text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    scene::Log::warn("leaderboard: ", path_, " is not a leaderboard file; it is kept aside");
    keepAside_ = true;
    return;
  }
  int lineNo = 1;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    std::istringstream f(line);
    std::string kind, a, b, extra;
    // The fourth word catches trailing text, so "score 50 2001.02.03 x" is not understood instead
    // of being cut short.
    f >> kind >> a >> b >> extra;
    int score = 0;
    if (kind == "score" && parseScore(a, score) && isDate(b) && extra.empty()) {
      entries_.push_back({score, b});
    } else if (kind == "progress" && isScoreString(a) && b.empty()) {
      scoreString_ = a;
    } else {
      scene::Log::warn("leaderboard: line ", lineNo, " of ", path_, " not understood, skipped");
      keepAside_ = true;
    }
  }
  // save writes equal scores in the order they were reached, and a stable sort keeps that order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& x, const Entry& y) { return x.score > y.score; });
  if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
  scene::Log::info("leaderboard: ", entries_.size(), " scores read from ", path_);
}

void LocalLeaderboard::save() {
  if (path_.empty()) return;
  if (keepAside_) {
    std::string aside = path_ + ".unread";
    // Tries ".unread" first, then ".unread-2" up to ".unread-99", and takes the first name not in
    // use.
    for (int n = 2; scene::fileExists(aside) && n < 100; ++n)
      aside = path_ + ".unread-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
      scene::Log::error("leaderboard: ", path_, " cannot be moved aside (", ec.message(),
                        "); not overwritten");
      // keepAside_ stays set, so the next save tries the move again before it writes anything.
      return;
    }
    scene::Log::warn("leaderboard: the old file is kept as ", aside);
    keepAside_ = false;
  }
  std::string out(kHeader);
  out += '\n';
  for (const Entry& e : entries_) out += "score " + std::to_string(e.score) + " " + e.date + "\n";
  if (!scoreString_.empty()) out += "progress " + scoreString_ + "\n";
  if (!scene::writeText(path_, out))
    scene::Log::error("leaderboard: ", path_, " cannot be written");
}
