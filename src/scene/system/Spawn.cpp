#include "scene/system/Spawn.h"

#include <signal.h>

#include <cerrno>

#include "scene/system/Platform.h"

extern char** environ;

namespace scene {

int spawnUnmasked(pid_t* pid, const char* program, char* const argv[],
                  const posix_spawn_file_actions_t* files, bool searchPath) {
  if constexpr (kBrowser) return ENOSYS;  // a page starts no processes
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  const int rc = searchPath ? posix_spawnp(pid, program, files, &attr, argv, environ)
                            : posix_spawn(pid, program, files, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return rc;
}

}  // namespace scene
