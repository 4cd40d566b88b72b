#pragma once

namespace scene {

// The browser build runs on the page's one thread, with no processes, no signals and no shared
// libraries: the services that would use them say so when they start and the game goes on
// without them. The one place the build's platform is named.
#ifdef __EMSCRIPTEN__
inline constexpr bool kBrowser = true;
#else
inline constexpr bool kBrowser = false;
#endif

}  // namespace scene
