#include "scene/storage/PrefsAside.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "scene/storage/PrefsSession.h"
#include "scene/system/Log.h"

namespace scene::prefs {

namespace fs = std::filesystem;

std::string moveAside(const std::string& path) {
  std::error_code ec;
  std::string target;
  for (int n = 1; n < 1000; ++n) {
    target = path + ".corrupt-" + std::to_string(n);
    if (!fs::exists(target, ec)) break;
  }
  fs::rename(path, target, ec);
  if (ec) {
    Log::error("prefs: could not move ", path, " aside: ", ec.message());
    return {};
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  }
  return target;
}

std::vector<std::string> asideCopies(const std::string& path, const std::string& folder) {
  const std::string prefix = fs::path(path).filename().string() + ".corrupt-";
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string number = name.substr(prefix.size());
    const bool digits = number.size() <= 6 && std::all_of(number.begin(), number.end(), [](char c) {
                          return c >= '0' && c <= '9';
                        });
    if (digits) found.emplace_back(std::stoi(number), it->path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> copies;
  for (auto& [n, copy] : found) copies.push_back(std::move(copy));
  return copies;
}

std::size_t intactValues(const std::string& copy) {
  Connection reader;
  std::string why;
  Values kept;
  std::vector<std::string> ignored;
  if (!openToRead(reader, copy, false, why) || !readAll(reader, kept, ignored)) return 0;
  return kept.size();
}

}  // namespace scene::prefs
