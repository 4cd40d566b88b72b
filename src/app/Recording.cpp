#include "app/Recording.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "board/GameConfig.h"
#include "scene/core/Number.h"

namespace {

using Kind = Recording::Event::Kind;

struct KindName {
  Kind kind;
  const char* name;
};
// Both nameOf and parse use these words, so changing one makes recordings already written with it
// unreadable.
constexpr KindName kKinds[] = {{Kind::Down, "down"},
                               {Kind::Move, "move"},
                               {Kind::Up, "up"},
                               {Kind::Level, "level"},
                               {Kind::FocusGained, "focus-gained"},
                               {Kind::FocusLost, "focus-lost"},
                               {Kind::Check, "check"},
                               {Kind::End, "end"}};

const char* nameOf(Kind kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k.name;
  return "?";
}

// Splits at runs of spaces and tabs. The words are views into `line`, so they must not outlive its
// text.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    // The last word has no blank after it: npos is then cut down to the length of the line.
    const size_t end = std::min(line.find_first_of(" \t", start), line.size());
    out.push_back(line.substr(start, end - start));
    pos = end;
  }
  return out;
}

template <class T>
bool number(std::string_view s, T& out, int base = 10) {
  return scene::parseNumber(s, out, base);
}

bool coordinate(std::string_view s, float& out) {
  return scene::parseNumber(s, out) && std::isfinite(out);
}

bool isDate(std::string_view d) {
  int y = 0, m = 0, day = 0;
  return d.size() == 10 && d[4] == '-' && d[7] == '-' && number(d.substr(0, 4), y) &&
         number(d.substr(5, 2), m) && number(d.substr(8, 2), day) && y >= 2000 && m >= 1 &&
         m <= 12 && day >= 1 && day <= 31;
}

bool versionText(std::string_view v) {
  if (v.empty() || v.size() > 32) return false;
  for (const char c : v)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' &&
        c != '_')
      return false;
  return true;
}

// eventLine pads digests to 16 digits, so a shorter one means a line that was cut off or edited.
bool digest(std::string_view s, uint64_t& out) {
  return s.size() == 16 && number(s, out, 16);
}

// "2025-03-01" "18:04:09" "6"
bool parseClock(const std::vector<std::string_view>& w, scene::LocalDateTime& out) {
  // w[0] is the word "clock" itself. The lengths are checked first because the separators below
  // are read at fixed places.
  if (w.size() != 4 || w[1].size() != 10 || w[2].size() != 8) return false;
  const std::string_view d = w[1];
  const std::string_view t = w[2];
  if (d[4] != '-' || d[7] != '-' || t[2] != ':' || t[5] != ':') return false;
  // Filled apart from `out`, which stays as it was when a field is bad.
  scene::LocalDateTime c;
  const bool ok = number(d.substr(0, 4), c.year) && number(d.substr(5, 2), c.month) &&
                  number(d.substr(8, 2), c.day) && number(t.substr(0, 2), c.hour) &&
                  number(t.substr(3, 2), c.minute) && number(t.substr(6, 2), c.second) &&
                  number(w[3], c.dayOfWeek);
  // A second of 60 is let through, as std::tm allows it for a leap second.
  if (!ok || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 ||
      c.minute > 59 || c.second > 60 || c.dayOfWeek < 0 || c.dayOfWeek > 6)
    return false;
  out = c;
  return true;
}

}  // namespace

std::string Recording::headerText() const {
  char clockText[64];
  std::snprintf(clockText, sizeof clockText, "%04d-%02d-%02d %02d:%02d:%02d %d", clock.year,
                clock.month, clock.day, clock.hour, clock.minute, clock.second, clock.dayOfWeek);
  std::string text = std::string(kMagic) + "\n";
  if (!version.empty()) text += "version " + version + "\n";
  if (!daily.empty()) {
    char startText[64];
    std::snprintf(startText, sizeof startText, "%.17g", start);
    text += "daily " + daily + "\nstart " + startText + "\n";
  }
  return text + "seed " + std::to_string(seed) + "\nscreen " + std::to_string(screen.width) + "x" +
         std::to_string(screen.height) + "\nfps " + std::to_string(fps) + "\nclock " + clockText +
         "\ndeveloper " + (developer ? "1" : "0") + "\n";
}

std::string Recording::eventLine(const Event& e) {
  std::string line = std::to_string(e.frame) + " " + nameOf(e.kind);
  char buf[64];
  switch (e.kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
      // Nine significant digits give back the same float.
      std::snprintf(buf, sizeof buf, " %.9g %.9g", static_cast<double>(e.at.x),
                    static_cast<double>(e.at.y));
      line += buf;
      break;
    case Kind::Level:
      line += " " + std::to_string(e.level);
      break;
    case Kind::Check:
    case Kind::End:
      std::snprintf(buf, sizeof buf, " %016llx", static_cast<unsigned long long>(e.digest));
      line += buf;
      if (e.kind == Kind::End && e.score >= 0) line += " score " + std::to_string(e.score);
      break;
    case Kind::FocusGained:
    case Kind::FocusLost:
      break;
  }
  return line;
}

namespace {

using Words = std::vector<std::string_view>;
using Header = std::set<std::string, std::less<>>;

// One header line's value into r: what was wrong with it, or "".
std::string readHeader(const Words& w, Recording& r) {
  uint64_t n = 0;
  if (w[0] == "seed") {
    if (w.size() != 2 || !number(w[1], r.seed)) return "seed needs a number";
  } else if (w[0] == "screen") {
    const size_t x = w.size() == 2 ? w[1].find('x') : std::string_view::npos;
    if (x == std::string_view::npos || !number(w[1].substr(0, x), r.screen.width) ||
        !number(w[1].substr(x + 1), r.screen.height) || r.screen.width < 16 ||
        r.screen.height < 16 || r.screen.width > 8192 || r.screen.height > 8192)
      return "screen needs WxH";
  } else if (w[0] == "fps") {
    if (w.size() != 2 || !number(w[1], n) || n < 1 || n > 1000)
      return "fps needs frames per second from 1 to 1000";
    r.fps = static_cast<int>(n);
  } else if (w[0] == "clock") {
    if (!parseClock(w, r.clock)) return "clock needs YYYY-MM-DD HH:MM:SS and a weekday 0-6";
  } else if (w[0] == "version") {
    if (w.size() != 2 || !versionText(w[1])) return "version needs a version";
    r.version = std::string(w[1]);
  } else if (w[0] == "daily") {
    if (w.size() != 2 || !isDate(w[1])) return "daily needs a day YYYY-MM-DD";
    r.daily = std::string(w[1]);
  } else if (w[0] == "start") {
    if (w.size() != 2) return "start needs a time";
    if (!scene::parseNumber(w[1], r.start) || !std::isfinite(r.start) || r.start < 0 ||
        r.start > 1e7)
      return "start needs a time in seconds from 0 to 10000000";
  } else if (w[0] == "developer") {
    if (w.size() != 2 || (w[1] != "0" && w[1] != "1")) return "developer needs 0 or 1";
    r.developer = w[1] == "1";
  } else {
    return "unknown header \"" + std::string(w[0]) + "\"";
  }
  return {};
}

// The words after an event's frame and kind.
std::string readEventValues(const Words& w, const KindName& kind, Recording::Event& e) {
  switch (e.kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
      if (w.size() != 4 || !coordinate(w[2], e.at.x) || !coordinate(w[3], e.at.y))
        return std::string(kind.name) + " needs x and y";
      break;
    case Kind::Level:
      if (w.size() != 3 || !number(w[2], e.level) || e.level < 1 ||
          e.level > GameConfig::LEVELS_NUMBER)
        return "level needs a level from 1 to " + std::to_string(GameConfig::LEVELS_NUMBER);
      break;
    case Kind::Check:
    case Kind::End:
      if ((w.size() != 3 && !(e.kind == Kind::End && w.size() == 5)) || !digest(w[2], e.digest))
        return std::string(kind.name) + " needs a digest of 16 hex digits";
      if (w.size() == 5 && (w[3] != "score" || !number(w[4], e.score) || e.score < 0))
        return "end takes a score after its digest";
      break;
    case Kind::FocusGained:
    case Kind::FocusLost:
      if (w.size() != 2) return std::string(kind.name) + " takes nothing more";
      break;
  }
  return {};
}

// One event line, after the events before it: what was wrong with it, or "".
std::string readEvent(const Words& w, const Recording& r, Recording::Event& e) {
  if (!number(w[0], e.frame) || e.frame == 0) return "an event needs a frame from 1 on";
  if (w.size() < 2) return "an event needs a kind after its frame";
  const KindName* kind = nullptr;
  for (const KindName& k : kKinds)
    if (w[1] == k.name) kind = &k;
  if (!kind) return "unknown event \"" + std::string(w[1]) + "\"";
  e.kind = kind->kind;
  if (!r.events.empty() && r.events.back().kind == Kind::End) return "an event after the end";
  if (!r.events.empty() && e.frame < r.events.back().frame)
    return "frame " + std::to_string(e.frame) + " comes after frame " +
           std::to_string(r.events.back().frame);
  return readEventValues(w, *kind, e);
}

std::string missingHeader(const Header& header) {
  for (const char* key : {"seed", "screen", "fps", "clock"})
    if (!header.count(key)) return std::string("the header has no ") + key;
  return {};
}

}  // namespace

std::optional<Recording> Recording::parse(std::string_view text, std::string* why) {
  Recording r;
  int lineNo = 0;
  auto bad = [&](const std::string& what) -> std::optional<Recording> {
    if (why) *why = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  bool magic = false;
  Header header;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const Words w = words(line);
    if (w.empty()) continue;
    if (!magic) {
      if (line != kMagic)
        return bad("not an orbelle recording (no \"" + std::string(kMagic) + "\")");
      magic = true;
      continue;
    }
    const char first = w[0][0];
    std::string wrong;
    if (first < '0' || first > '9') {
      if (!r.events.empty()) return bad("header line \"" + std::string(w[0]) + "\" after events");
      if (!header.insert(std::string(w[0])).second)
        return bad("\"" + std::string(w[0]) + "\" given twice");
      wrong = readHeader(w, r);
    } else if (wrong = missingHeader(header); wrong.empty()) {
      Event e;
      wrong = readEvent(w, r, e);
      if (wrong.empty()) r.events.push_back(e);
    }
    if (!wrong.empty()) return bad(wrong);
  }
  if (!magic) return bad("empty");
  if (header.count("daily") != header.count("start"))
    return bad("a daily game's recording needs both its daily and its start line");
  if (const std::string wrong = missingHeader(header); !wrong.empty()) return bad(wrong);
  return r;
}

// The pointer goes into `events`, so it holds just as long as that vector is unchanged.
const Recording::Event* Recording::end() const {
  return !events.empty() && events.back().kind == Kind::End ? &events.back() : nullptr;
}

// Without events this is 0, so a replay is done before its first frame.
uint64_t Recording::lastFrame() const {
  return events.empty() ? 0 : events.back().frame;
}

scene::LocalDateTime laterBy(const scene::LocalDateTime& start, double seconds) {
  // The fields as if in UTC: plain calendar sums, no time zone in the way.
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: March 2025 is 125 and 2.
  t.tm_year = start.year - 1900;
  t.tm_mon = start.month - 1;
  t.tm_mday = start.day;
  t.tm_hour = start.hour;
  t.tm_min = start.minute;
  t.tm_sec = start.second;
  const std::time_t base = timegm(&t);
  // Fractions are dropped, and a negative or non-finite time counts as zero. From 18:04:09, 60.9
  // seconds lead to 18:05:09.
  const double whole = std::isfinite(seconds) && seconds > 0 ? std::floor(seconds) : 0.0;
  const std::time_t when = base + static_cast<std::time_t>(whole);
  std::tm out{};
  // When either conversion fails, the clock stays at the start. Otherwise gmtime_r works out the
  // weekday from the date, so it moves on past midnight too.
  if (base == static_cast<std::time_t>(-1) || !gmtime_r(&when, &out)) return start;
  return scene::fromBrokenDownTime(out);
}
