#pragma once

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "scene/system/Platform.h"

namespace scene {

// A function the program links, by name: the browser build's stand-in for dlsym (the libraries
// it would load are linked in; scene/render/browser/LinkedLibraries.cpp). The desktop links none.
#ifdef __EMSCRIPTEN__
void* linkedFunction(const char* name);
#else
inline void* linkedFunction(const char*) {
  return nullptr;
}
#endif

// A shared library the program does not link but loads when it needs it, and its functions
// bound by name. What went wrong (the loader's words, or the first missing function) is in
// error(); the library stays loaded for the rest of the run.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* soname)
      // The browser links what the desktop loads (its dlopen aborts rather than fail).
      : handle_(kBrowser ? nullptr : dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_ && !kBrowser) {
      const char* why = dlerror();
      error_ = why ? why : std::string("cannot load ") + soname;
    }
  }

  // Binds `fn` to the function `name`; a missing one leaves it null and sets the error.
  template <typename Fn>
  void bind(Fn& fn, const char* name) {
    fn = nullptr;
    void* sym = kBrowser ? linkedFunction(name) : handle_ ? dlsym(handle_, name) : nullptr;
    if (!sym) {
      if (error_.empty()) error_ = std::string("no function ") + name;
      return;
    }
    static_assert(sizeof(fn) == sizeof(sym));
    std::memcpy(&fn, &sym, sizeof(sym));
  }

  // Loaded, with every function asked for so far.
  bool complete() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void* handle_;
  std::string error_;
};

}  // namespace scene
