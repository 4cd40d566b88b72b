#include "app/LinkOpener.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "scene/system/Log.h"
#include "scene/system/Spawn.h"

namespace {

constexpr size_t kMaxLink = 2048;

// Openers started earlier; reaped without waiting so none lingers as a zombie for long.
std::vector<pid_t>& children() {
  static std::vector<pid_t> list;
  return list;
}

void reap() {
  auto& list = children();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](pid_t pid) {
                              int status = 0;
                              // waitpid gives 0 only while the child still runs. A reaped child
                              // gives its pid and an unknown one -1, and both leave the list.
                              return waitpid(pid, &status, WNOHANG) != 0;
                            }),
             list.end());
}

}  // namespace

bool isWebLink(std::string_view url) {
  if (url.empty() || url.size() > kMaxLink) return false;
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and count as control
    // characters.
    return u <= 0x20 || u == 0x7f;
  });
}

bool isStoreIdentifier(std::string_view id) {
  return !id.empty() && id.size() <= 200 && id.front() != '.' &&
         std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_';
         });
}

bool openWithDesktop(const std::string& url) {
  reap();
  if (!isWebLink(url)) {
    scene::Log::warn("link not opened, not a web address: ", url.substr(0, 120));
    return false;
  }
  std::string program = "xdg-open";
  std::string arg = url;
  // argv wants writable pointers, hence the local copies of both strings.
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = scene::spawnUnmasked(&pid, program.c_str(), argv, nullptr, true);
  if (rc != 0) {
    scene::Log::warn("link not opened, xdg-open cannot start: ", std::strerror(rc));
    return false;
  }
  children().push_back(pid);
  scene::Log::info("link opened: ", url);
  return true;
}
