#pragma once

#include <memory>
#include <string>

namespace scene {

// One game at a time on a data folder: an exclusive lock (flock) on a lock file in the folder,
// held for as long as the object lives and let go by the system if the process dies. The lock
// file also names the holder's process id, for the message of a second start.
class FolderLock {
 public:
  static constexpr const char* kFileName = "orbelle.lock";

  enum class Outcome { Taken, InUse, Unavailable };
  struct Result {
    Outcome outcome = Outcome::Unavailable;
    std::unique_ptr<FolderLock> lock;  // set when Taken
    std::string holder;                // InUse: the holder's process id, when it wrote one
    std::string why;                   // Unavailable: what stopped the lock (logged by the caller)
  };

  // Takes the folder's lock without waiting. A folder in use is left exactly as it was.
  static Result take(const std::string& folder);

  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace scene
