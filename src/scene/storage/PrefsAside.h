#pragma once

// The copies of a damaged preference store kept beside it: moving one aside, and finding those
// moved earlier. Internal to the store.

#include <cstddef>
#include <string>
#include <vector>

namespace scene::prefs {

// Keeps the store at `path` (with its journal files) as "<file>.corrupt-N" for inspection; the
// copy's path, or empty when it could not be moved (logged).
std::string moveAside(const std::string& path);

// The "<file>.corrupt-N" copies beside the store in `folder` (empty: the working folder), by N.
std::vector<std::string> asideCopies(const std::string& path, const std::string& folder);

// How many values a copy holds when it opens and passes its integrity check; 0 otherwise.
std::size_t intactValues(const std::string& copy);

}  // namespace scene::prefs
