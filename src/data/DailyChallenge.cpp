#include "data/DailyChallenge.h"

#include <charconv>
#include <cstdio>

#include "data/GameData.h"
#include "scene/host/Device.h"

namespace daily {
namespace {

bool leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysIn(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[m - 1] + (m == 2 && leap(y) ? 1 : 0);
}

bool digits(std::string_view s, int& out) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc();
}

// SplitMix64: a day's number spread over all 64 bits.
uint64_t mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

uint64_t dayNumber(const Day& d) {
  return static_cast<uint64_t>(d.year) * 10000u + static_cast<uint64_t>(d.month) * 100u +
         static_cast<uint64_t>(d.day);
}

constexpr const char* kDayKey = "DailyDay";
constexpr const char* kStateKey = "DailyState";
constexpr const char* kScoreKey = "DailyScore";
constexpr const char* kReasonKey = "DailyReason";
constexpr const char* kBestKey = "DailyBest";

}  // namespace

std::string text(const Day& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::optional<Day> parse(std::string_view t) {
  Day d;
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digits(t.substr(0, 4), d.year) ||
      !digits(t.substr(5, 2), d.month) || !digits(t.substr(8, 2), d.day))
    return std::nullopt;
  if (d.year < 2000 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysIn(d.year, d.month))
    return std::nullopt;
  return d;
}

Day next(const Day& d) {
  Day n = d;
  if (++n.day > daysIn(n.year, n.month)) {
    n.day = 1;
    if (++n.month > 12) {
      n.month = 1;
      ++n.year;
    }
  }
  return n;
}

Day today() {
  const scene::LocalDateTime t = scene::utcDateTime();
  return Day{t.year, t.month, t.day};
}

int boardSeed(const Day& d) {
  return static_cast<int>(mix(dayNumber(d)) & 0x7fffffffu);
}

uint64_t worldSeed(const Day& d) {
  return mix(mix(dayNumber(d)));
}

Record load() {
  Record r;
  r.day = GameData::ReadStringPrefs(kDayKey, "");
  const int state = GameData::ReadIntPrefs(kStateKey, 0);
  r.state = state >= 0 && state <= static_cast<int>(State::Refused) ? static_cast<State>(state)
                                                                    : State::None;
  r.score = GameData::ReadIntPrefs(kScoreKey, 0);
  r.reason = GameData::ReadStringPrefs(kReasonKey, "");
  r.best = GameData::ReadIntPrefs(kBestKey, 0);
  if (!parse(r.day)) {
    r.day.clear();
    r.state = State::None;
  }
  return r;
}

void save(const Record& r) {
  GameData::SaveStringPrefs(kDayKey, r.day);
  GameData::SaveIntPrefs(kStateKey, static_cast<int>(r.state));
  GameData::SaveIntPrefs(kScoreKey, r.score);
  GameData::SaveStringPrefs(kReasonKey, r.reason);
  GameData::SaveIntPrefs(kBestKey, r.best);
}

Record of(const std::string& day) {
  Record r = load();
  if (r.day == day) return r;
  Record fresh;
  fresh.day = day;
  fresh.best = r.best;
  return fresh;
}

}  // namespace daily
