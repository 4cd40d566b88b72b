#pragma once

// Why the preference store's saves cannot reach its file, told from SQLite's result and the
// OS error, and what the player is told of it. Internal to the store.

#include <string>

namespace scene::prefs {

// Only Damaged ever moves a file.
enum class Fault {
  None,
  Damaged,
  Full,
  Io,
  ReadOnlyFile,
  ReadOnlyFolder,
  FolderUnusable,
  Busy,
  HostRefused
};

// The fault in plain words; empty for None.
const char* reasonText(Fault fault);

// What a failure with SQLite's `code` and the OS error `sysErrno` means for the store file
// `path` in `folder` (empty: the working folder).
Fault classify(int code, int sysErrno, const std::string& path, const std::string& folder);

// Checked with the effective user, as the file system will.
bool writable(const std::string& path);

// A -wal or -shm file made while the store was read-only keeps that mode after the store's
// is put back, and SQLite then refuses every write; gives it the store's mode again.
void repairSideFiles(const std::string& path);

// The notice of a fault: saves fail, or (`unread`) the file could not even be read.
std::string troubleNotice(Fault fault, const std::string& path, bool unread);

}  // namespace scene::prefs
