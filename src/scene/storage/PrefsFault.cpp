#include "scene/storage/PrefsFault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace scene::prefs {

namespace {

Fault readOnlyKind(int os, const std::string& path, const std::string& folder) {
  if (fileExists(path) && !writable(path)) return Fault::ReadOnlyFile;
  if (os == EROFS || !writable(folder.empty() ? "." : folder)) return Fault::ReadOnlyFolder;
  return Fault::ReadOnlyFile;
}

}  // namespace

const char* reasonText(Fault fault) {
  switch (fault) {
    case Fault::None:
      return "";
    case Fault::Damaged:
      return "the save file is damaged";
    case Fault::Full:
      return "the disk is full";
    case Fault::Io:
      return "the disk reported a read or write error";
    case Fault::ReadOnlyFile:
      return "the save file is read-only";
    case Fault::ReadOnlyFolder:
      return "the save folder is read-only";
    case Fault::FolderUnusable:
      return "the save folder cannot be used";
    case Fault::Busy:
      return "another program is using the save file";
    case Fault::HostRefused:
      return "the browser refused to keep it (a private window, or its storage is full)";
  }
  return "";
}

Fault classify(int code, int sysErrno, const std::string& path, const std::string& folder) {
  const int primary = code & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Fault::Damaged;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Fault::Busy;
  if (primary == SQLITE_FULL) return Fault::Full;
  if (primary == SQLITE_READONLY) return readOnlyKind(0, path, folder);
  // Otherwise the OS error says more than SQLite's code.
  switch (sysErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Fault::Full;
    case EACCES:
    case EPERM:
    case EROFS:
      return readOnlyKind(sysErrno, path, folder);
    default:
      return primary == SQLITE_CANTOPEN ? Fault::FolderUnusable : Fault::Io;
  }
}

bool writable(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

void repairSideFiles(const std::string& path) {
  struct stat store {};
  if (::stat(path.c_str(), &store) != 0 || !writable(path)) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    if (!fileExists(side) || writable(side)) continue;
    if (::chmod(side.c_str(), store.st_mode & 0777) == 0) {
      Log::warn("prefs: ", side, " was left read-only; it is writable again");
    } else {
      Log::error("prefs: ", side, " is read-only and cannot be changed: ", std::strerror(errno));
    }
  }
}

std::string troubleNotice(Fault fault, const std::string& path, bool unread) {
  const std::string where = std::string(reasonText(fault)) + " (" + path + ")";
  if (unread) {
    return "Your saved progress cannot be read right now: " + where + ". It is left untouched" +
           (fault == Fault::Damaged ? std::string()
                                    : " and will be back when the game next starts") +
           "; progress made in this game will not be saved.";
  }
  return "Your progress cannot be saved right now: " + where +
         ". You can play on: the game keeps your progress and tries to save it again each time "
         "it saves.";
}

}  // namespace scene::prefs
