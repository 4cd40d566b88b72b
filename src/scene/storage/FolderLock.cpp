#include "scene/storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace scene {

namespace {

// The holder's process id as it wrote it: digits only, or nothing.
std::string readHolder(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  std::string out;
  for (ssize_t i = 0; i < n && std::isdigit(static_cast<unsigned char>(buf[i])); ++i) out += buf[i];
  return out;
}

}  // namespace

FolderLock::Result FolderLock::take(const std::string& folder) {
  Result r;
  const std::string path = folder + "/" + kFileName;
  // Close-on-exec: the game's helper processes must not keep the folder's lock.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    r.why = path + ": " + std::strerror(errno);
    return r;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      r.outcome = Outcome::InUse;
      r.holder = readHolder(fd);
    } else {
      r.why = path + ": " + std::strerror(err);
    }
    ::close(fd);
    return r;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds all the same; only the message of a second start names no process.
  }
  r.outcome = Outcome::Taken;
  r.lock.reset(new FolderLock(fd));
  return r;
}

FolderLock::~FolderLock() {
  ::close(fd_);
}

}  // namespace scene
