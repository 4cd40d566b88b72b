#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace scene {

enum class LogLevel { Debug, Info, Warning, Error };

// The one log of the process. Lines go to stderr unless a sink is installed (tests
// capture lines this way). Debug lines are dropped unless debug output is on.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void write(LogLevel level, std::string_view line);
  static void setDebug(bool on);
  static bool debugEnabled();
  // Returns the previous sink; an empty sink restores stderr.
  static Sink setSink(Sink sink);

  template <class... Args>
  static void debug(const Args&... args) {
    if (debugEnabled()) write(LogLevel::Debug, join(args...));
  }
  template <class... Args>
  static void info(const Args&... args) {
    write(LogLevel::Info, join(args...));
  }
  template <class... Args>
  static void warn(const Args&... args) {
    write(LogLevel::Warning, join(args...));
  }
  template <class... Args>
  static void error(const Args&... args) {
    write(LogLevel::Error, join(args...));
  }

  template <class... Args>
  static std::string join(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
  }
};

}  // namespace scene
