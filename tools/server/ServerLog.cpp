/*
 * Serialises log output from concurrent threads and turns foreign bytes into printable text. The
 * mutex and the sink are function-local statics, so each exists by its first use, even during
 * static initialisation.
 */
#include "ServerLog.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace orbserver {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
ServerLog::Sink& sink() {
  static ServerLog::Sink s;
  return s;
}
}  // namespace

void ServerLog::write(std::string_view text) {
  std::lock_guard lock(logMutex());
  if (sink()) {
    // Runs with the lock held, so a sink must not log or call setSink: the mutex is not recursive.
    sink()(text);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

std::string ServerLog::printable(std::string_view text, std::size_t max) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  const std::size_t n = text.size() < max ? text.size() : max;
  out.reserve(n + 8);
  for (std::size_t i = 0; i < n; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    // The backslash is escaped too, so a literal \x41 in the input cannot pass for an escaped
    // byte.
    if (u >= 0x20 && u < 0x7f && u != '\\') {
      out.push_back(text[i]);
    } else {
      out += "\\x";
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0xfu]);
    }
  }
  if (text.size() > max) out += "...";
  return out;
}

ServerLog::Sink ServerLog::setSink(Sink s) {
  std::lock_guard lock(logMutex());
  Sink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace orbserver
