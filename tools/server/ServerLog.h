#pragma once

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace orbserver {

// The server's log. Request threads write concurrently, so every line goes through one lock.
// Lines go to stderr unless a sink is installed (tests capture them this way).
class ServerLog {
 public:
  using Sink = std::function<void(std::string_view)>;

  static void write(std::string_view line);
  // Returns the previous sink; an empty sink restores stderr.
  static Sink setSink(Sink sink);

  // Outside text made safe for one log line: control and non-ASCII bytes as \xNN, cut at
  // `max` bytes.
  static std::string printable(std::string_view text, std::size_t max = 120);

  template <class... Args>
  static void line(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    write(out.str());
  }
};

}  // namespace orbserver
