#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace testsupport {

// Where a picture for a person to look at goes: the folder in ORBELLE_SHOT_DIR when one is
// given, else the test run's temporary folder.
inline std::string shotPath(std::string_view name) {
  const char* dir = std::getenv("ORBELLE_SHOT_DIR");
  return (dir ? std::string(dir) + "/" : ::testing::TempDir()) + std::string(name);
}

// The same path, but only when a folder was given: for pictures taken on request alone.
inline std::optional<std::string> requestedShotPath(std::string_view name) {
  if (!std::getenv("ORBELLE_SHOT_DIR")) return std::nullopt;
  return shotPath(name);
}

}  // namespace testsupport
