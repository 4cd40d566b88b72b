#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "scene/system/Log.h"

// Collects log lines while alive.
class LogCapture {
 public:
  // The sink holds this object's address, which is why copying is deleted.
  LogCapture() {
    previous_ = scene::Log::setSink(
        [this](scene::LogLevel, std::string_view line) { lines.emplace_back(line); });
  }
  // Captures may nest, but must end in reverse order for the right sink to return.
  ~LogCapture() { scene::Log::setSink(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool contains(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // Counts lines, not occurrences: a line holding the text twice adds 1.
  size_t count(std::string_view text) const {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    }));
  }

  std::vector<std::string> lines;

 private:
  scene::Log::Sink previous_;
};
