#pragma once

#include <spawn.h>
#include <sys/types.h>

namespace scene {

// posix_spawn (posix_spawnp when searchPath) with an empty signal mask: the game blocks its
// quit signals for the thread that waits for them, and what it starts must not inherit that.
// Returns 0 or the error number.
int spawnUnmasked(pid_t* pid, const char* program, char* const argv[],
                  const posix_spawn_file_actions_t* files, bool searchPath);

}  // namespace scene
