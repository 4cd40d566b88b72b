#include "DailyRecording.h"

#include <charconv>
#include <vector>

namespace orbserver {
namespace {

constexpr std::string_view kMagic = "orbelle-recording 1";

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    out.push_back(line.substr(start, end - start));
    pos = end;
  }
  return out;
}

bool digits(std::string_view s, std::size_t n) {
  if (s.size() != n) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int toInt(std::string_view s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

bool versionText(std::string_view v) {
  if (v.empty() || v.size() > 32) return false;
  for (const char c : v) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '.' || c == '-' || c == '+' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool isCalendarDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digits(t.substr(0, 4), 4) ||
      !digits(t.substr(5, 2), 2) || !digits(t.substr(8, 2), 2))
    return false;
  const int y = toInt(t.substr(0, 4));
  const int m = toInt(t.substr(5, 2));
  const int d = toInt(t.substr(8, 2));
  if (y < 2000 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::optional<DailyRecordingHeader> readDailyRecordingHeader(std::string_view text,
                                                             std::string& why) {
  if (text.size() > kMaxDailyRecordingBytes) {
    why = "the recording is larger than " + std::to_string(kMaxDailyRecordingBytes / 1024) + " KiB";
    return std::nullopt;
  }
  for (const char c : text) {
    if ((c < 32 || c > 126) && c != '\n' && c != '\r') {
      why = "the recording holds bytes that are not printable text";
      return std::nullopt;
    }
  }
  DailyRecordingHeader h;
  bool magic = false;
  bool events = false;
  std::string_view last;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> w = words(line);
    if (w.empty()) continue;
    if (!magic) {
      if (line != kMagic) {
        why = "not a recording of the game";
        return std::nullopt;
      }
      magic = true;
      continue;
    }
    last = line;
    if (w[0][0] >= '0' && w[0][0] <= '9') {
      events = true;
      continue;
    }
    if (events) continue;  // the replay refuses a header line after events
    if (w[0] == "version") {
      if (w.size() != 2 || !versionText(w[1]) || !h.version.empty()) {
        why = "the recording's version line is malformed";
        return std::nullopt;
      }
      h.version = w[1];
    } else if (w[0] == "daily") {
      if (w.size() != 2 || !isCalendarDate(w[1]) || !h.date.empty()) {
        why = "the recording's daily line is malformed";
        return std::nullopt;
      }
      h.date = w[1];
    }
  }
  if (!magic) {
    why = "the recording is empty";
    return std::nullopt;
  }
  if (h.version.empty()) {
    why = "the recording names no game version";
    return std::nullopt;
  }
  if (h.date.empty()) {
    why = "the recording is not of a daily game";
    return std::nullopt;
  }
  // "<frame> end <digest> score <n>", the last line of a finished game.
  const std::vector<std::string_view> w = words(last);
  if (w.size() != 5 || w[1] != "end" || w[3] != "score" || w[4].size() > 9 ||
      !digits(w[4], w[4].size())) {
    why = "the recording has no end (cut short?)";
    return std::nullopt;
  }
  h.endScore = toInt(w[4]);
  return h;
}

}  // namespace orbserver
