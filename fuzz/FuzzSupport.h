#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "scene/system/Log.h"

namespace fuzz {

// Readers log every refusal; at millions of inputs that is all the fuzzer would do.
inline void silenceLog() {
  static const bool silenced = [] {
    scene::Log::setSink([](scene::LogLevel, std::string_view) {});
    return true;
  }();
  (void)silenced;
}

// A broken promise of the code under test: libFuzzer keeps the input as a crash.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace fuzz
