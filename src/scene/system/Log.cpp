#include "scene/system/Log.h"

#include <cstdio>

namespace scene {
namespace {
bool g_debug = false;
Log::Sink& sink() {
  static Log::Sink s;
  return s;
}
const char* tag(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
}  // namespace

void Log::write(LogLevel level, std::string_view line) {
  if (level == LogLevel::Debug && !g_debug) return;
  if (sink()) {
    sink()(level, line);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s\n", tag(level), static_cast<int>(line.size()), line.data());
}

void Log::setDebug(bool on) {
  g_debug = on;
}
bool Log::debugEnabled() {
  return g_debug;
}

Log::Sink Log::setSink(Sink s) {
  Sink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace scene
