#pragma once

struct SDL_Window;

namespace scene {

// The socket of the X connection a window is on, to wait on beside SDL; -1 on other video
// drivers (Wayland, KMS) or when SDL does not say.
int displayConnectionFd(SDL_Window* window);

// Waits up to `ms` for the display connection to have something to read, or just sleeps when
// there is none (fd -1). A signal ends it early.
void waitForDisplay(int fd, int ms);

}  // namespace scene
