#include "app/WindowSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "scene/formats/Json.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace windowsettings {

namespace {
// A placement is a few dozen bytes; anything much larger is not one.
constexpr std::size_t kReadCap = 64u * 1024u;
// Window coordinates beyond this are nonsense, whatever the displays.
constexpr int kMaxCoordinate = 1 << 16;
constexpr int kVersion = 1;
}  // namespace

std::string defaultPath() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Relative values are to be ignored, as the XDG rules say.
  if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "orbelle" / kFileName).string();
  const char* home = std::getenv("HOME");
  // An unset and an empty HOME are treated alike: the user's entry in the password database is
  // asked next, and the current folder is the last resort. pw_dir is copied at once because
  // getpwuid may reuse its storage.
  std::string homePath = home != nullptr ? home : "";
  if (homePath.empty())
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
      homePath = user->pw_dir;
  if (homePath.empty()) homePath = ".";
  return (fs::path(homePath) / ".config" / "orbelle" / kFileName).string();
}

// The member names must match those parse asks for.
std::string format(const scene::WindowPlacement& p) {
  char text[256];
  std::snprintf(text, sizeof text,
                "{\n  \"version\": %d,\n  \"x\": %d,\n  \"y\": %d,\n  \"width\": %d,\n"
                "  \"height\": %d,\n  \"fullscreen\": %s\n}\n",
                kVersion, p.x, p.y, p.width, p.height, p.fullscreen ? "true" : "false");
  return text;
}

// All or nothing: one bad member refuses the whole placement, so a half-read one never reaches the
// window.
std::optional<scene::WindowPlacement> parse(const std::string& text, std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<scene::WindowPlacement> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  const scene::JsonParseResult doc = scene::parseJson(text, kReadCap);
  if (!doc.ok()) return fail("not JSON (" + doc.error + ")");
  if (!doc.value.is(scene::JsonType::Object)) return fail("not an object");
  scene::WindowPlacement p;
  struct Field {
    const char* name;
    int* into;
  };
  // The four numbers share one check and are stored through pointers into `p`. Negative values
  // pass, as a display may lie left of or above the main one; 70000 is refused, the limit being
  // 65536.
  for (const Field& f :
       {Field{"x", &p.x}, Field{"y", &p.y}, Field{"width", &p.width}, Field{"height", &p.height}}) {
    const scene::JsonValue v = doc.value.member(f.name, scene::JsonType::Number);
    const std::optional<int> n = v.toInt();
    if (!n) return fail(std::string("no whole number \"") + f.name + "\"");
    if (*n < -kMaxCoordinate || *n > kMaxCoordinate)
      return fail(std::string("\"") + f.name + "\" out of range");
    *f.into = *n;
  }
  // The range above allows negative numbers and zero, which a position may have but a size may
  // not.
  if (p.width <= 0 || p.height <= 0) return fail("no size");
  const std::optional<bool> full = doc.value.member("fullscreen", scene::JsonType::Bool).toBool();
  if (!full) return fail("no \"fullscreen\" true or false");
  p.fullscreen = *full;
  return p;
}

std::optional<scene::WindowPlacement> load(const std::string& path) {
  // Asked first so that a first run logs plain information and not a warning about an unreadable
  // file.
  if (!scene::fileExists(path)) {
    scene::Log::info("window settings: none yet at ", path,
                     "; the window opens at its fitted size");
    return std::nullopt;
  }
  const std::optional<std::string> text = scene::readText(path, kReadCap);
  if (!text) {
    scene::Log::warn("window settings: ", path, " cannot be read; using the defaults");
    return std::nullopt;
  }
  std::string why;
  std::optional<scene::WindowPlacement> p = parse(*text, &why);
  // A broken file is left as it is; the next successful save replaces it.
  if (!p) scene::Log::warn("window settings: ", path, " is broken (", why, "); using the defaults");
  return p;
}

bool save(const std::string& path, const scene::WindowPlacement& placement) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent folder, so there is nothing to make.
  if (!folder.empty() && !scene::createFolder(folder)) {
    scene::Log::warn("window settings: folder ", folder, " cannot be made; not kept");
    return false;
  }
  if (!scene::writeText(path, format(placement))) {
    scene::Log::warn("window settings: ", path, " cannot be written; not kept");
    return false;
  }
  return true;
}

}  // namespace windowsettings
