#include "scene/host/DesktopMotion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "scene/system/LoadedLibrary.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"
#include "scene/system/Spawn.h"

namespace scene {

namespace {

// GIO's C interface, as far as this read needs it; the handles are opaque.
using SchemaSource = void;
using Schema = void;
using Settings = void;
using GetDefaultFn = SchemaSource* (*)();
using LookupFn = Schema* (*)(SchemaSource*, const char*, int);
using HasKeyFn = int (*)(Schema*, const char*);
using SchemaUnrefFn = void (*)(Schema*);
using NewFn = Settings* (*)(const char*);
using GetBooleanFn = int (*)(Settings*, const char*);
using UnrefFn = void (*)(void*);

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "enable-animations";

}  // namespace

std::optional<bool> desktopAnimationsEnabled() {
#ifdef __EMSCRIPTEN__
  // In a page the browser's own setting answers: the CSS media query prefers-reduced-motion.
  // (No "===" here: the preprocessor splits it into "== =".)
  const int reduce = EM_ASM_INT({
    if (typeof matchMedia != "function") return 0;
    return matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
  });
  return reduce == 0;
#endif
  static LoadedLibrary gio("libgio-2.0.so.0");
  GetDefaultFn getDefault = nullptr;
  LookupFn lookup = nullptr;
  HasKeyFn hasKey = nullptr;
  SchemaUnrefFn schemaUnref = nullptr;
  NewFn settingsNew = nullptr;
  GetBooleanFn getBoolean = nullptr;
  UnrefFn unref = nullptr;
  gio.bind(getDefault, "g_settings_schema_source_get_default");
  gio.bind(lookup, "g_settings_schema_source_lookup");
  gio.bind(hasKey, "g_settings_schema_has_key");
  gio.bind(schemaUnref, "g_settings_schema_unref");
  gio.bind(settingsNew, "g_settings_new");
  gio.bind(getBoolean, "g_settings_get_boolean");
  gio.bind(unref, "g_object_unref");
  if (!gio.complete()) {
    Log::info("motion: no desktop setting (", gio.error(), ")");
    return std::nullopt;
  }
  // g_settings_new aborts on a schema that is not installed: look it up first.
  SchemaSource* source = getDefault();
  Schema* schema = source ? lookup(source, kSchema, 1) : nullptr;
  if (!schema) {
    Log::info("motion: the desktop has no ", kSchema, " settings");
    return std::nullopt;
  }
  const bool known = hasKey(schema, kKey) != 0;
  schemaUnref(schema);
  if (!known) return std::nullopt;
  Settings* settings = settingsNew(kSchema);
  if (!settings) return std::nullopt;
  const bool on = getBoolean(settings, kKey) != 0;
  unref(settings);
  return on;
}

namespace {
DesktopMotionQuery::Answer answerOf(std::optional<bool> on) {
  using Answer = DesktopMotionQuery::Answer;
  return on ? (*on ? Answer::On : Answer::Off) : Answer::NoSay;
}
}  // namespace

DesktopMotionQuery::DesktopMotionQuery(const std::vector<std::string>& argv) {
  if (kBrowser || argv.empty()) {
    ready_ = answerOf(desktopAnimationsEnabled());
    return;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    Log::warn("motion: no pipe for the helper (", std::strerror(errno), "); read in place");
    ready_ = answerOf(desktopAnimationsEnabled());
    return;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int rc = spawnUnmasked(&pid_, args[0], args.data(), &files, false);
  posix_spawn_file_actions_destroy(&files);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    pid_ = 0;
    Log::warn("motion: the helper ", argv[0], " cannot start (", std::strerror(rc),
              "); read in place");
    ready_ = answerOf(desktopAnimationsEnabled());
    return;
  }
  fd_ = fds[0];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

DesktopMotionQuery::~DesktopMotionQuery() {
  if (fd_ >= 0) ::close(fd_);
  reap(true);
}

void DesktopMotionQuery::reap(bool force) {
  if (pid_ <= 0) return;
  if (::waitpid(pid_, nullptr, WNOHANG) != 0) {
    pid_ = 0;
    return;
  }
  if (!force) return;
  // Still reading when the game is done with it: it has nothing left to tell.
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

DesktopMotionQuery::Answer DesktopMotionQuery::poll() {
  if (ready_ != Answer::None) return std::exchange(ready_, Answer::None);
  if (fd_ < 0) {
    reap(false);
    return Answer::None;
  }
  char c = 0;
  const ssize_t n = ::read(fd_, &c, 1);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Answer::None;
  ::close(fd_);
  fd_ = -1;
  reap(false);
  if (n == 1 && c == '1') return Answer::On;
  if (n == 1 && c == '0') return Answer::Off;
  if (n != 1 || c != '-') Log::info("motion: the helper gave no answer");
  return Answer::NoSay;
}

int answerDesktopMotion(int fd) {
  const std::optional<bool> on = desktopAnimationsEnabled();
  const char c = on ? (*on ? '1' : '0') : '-';
  return ::write(fd, &c, 1) == 1 ? 0 : 1;
}

}  // namespace scene
