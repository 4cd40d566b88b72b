// Cache file names come from the level list and from web addresses the services hand out. Any
// name the loader accepts must stay a file directly inside the cache folder.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/UHttp.h"
#include "scene/storage/Files.h"

namespace {

// Treats each input as one name and checks that the plain-name test, the name-splitting helpers
// and the cache folder agree about it. The name, its last part and any cache name derived from it
// are then tried against several folder spellings, where a path may come back only for a plain
// name and must lie directly in the cache folder.
bool directlyInside(const std::string& path, const std::string& folder) {
  // The folder has to end in its separator: with "/d" and "/d/a" the rest would be "/a" and fail.
  // A path equal to the folder fails too.
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  const std::string_view rest = std::string_view(path).substr(folder.size());
  return rest != "." && rest != ".." && rest.find('/') == std::string_view::npos &&
         rest.find('\0') == std::string_view::npos;
}

void checkCachePath(const scene::DataFolder& folder, const std::string& name) {
  const std::optional<std::string> path = folder.cachePath(name);
  // Equality works both ways, so refusing a plain name fails just as accepting another does.
  fuzz::require(path.has_value() == scene::isPlainFileName(name),
                "the cache takes exactly the plain names");
  if (path) {
    fuzz::require(directlyInside(*path, folder.cacheFolder()),
                  "a cache path is a file directly in the cache folder");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silenceLog();
  // Taking pointer and length keeps embedded zero bytes, which the '\0' checks need.
  const std::string name(reinterpret_cast<const char*>(data), size);
  static const scene::DataFolder folders[] = {
      scene::DataFolder("/data/orbelle"), scene::DataFolder("rel/data/"), scene::DataFolder("/")};

  if (scene::isPlainFileName(name)) {
    fuzz::require(name != "." && name != ".." && name.find('/') == std::string::npos &&
                      name.find('\\') == std::string::npos && name.find('\0') == std::string::npos,
                  "a plain name has no way out of its folder");
  }

  const std::optional<std::string> last = UHttp::GetFileName(name, 2);
  fuzz::require(last.has_value() && last->find('/') == std::string::npos,
                "a web address's last part has no '/'");
  // The size test comes first because the unsigned subtraction would wrap. For "a/b.png" and
  // "b.png" the compare starts at 7 - 5 = 2.
  fuzz::require(name.size() >= last->size() &&
                    name.compare(name.size() - last->size(), last->size(), *last) == 0,
                "the last part ends the address");
  const std::optional<std::string> stem = UHttp::GetFileName(name, 1);
  // No size test is needed here: a stem longer than the name compares unequal.
  fuzz::require(stem.has_value() && name.compare(0, stem->size(), *stem) == 0,
                "an image name's stem starts the name");
  fuzz::require(!UHttp::GetFileName(name, 0).has_value(), "no name for another type");

  const std::optional<std::string> cached = UHttp::CacheName(name);
  if (cached) {
    fuzz::require(scene::isPlainFileName(*cached), "a cache name is plain");
    fuzz::require(*cached == name || *cached == *last, "a cache name is the name or its last part");
  }
  for (const scene::DataFolder& folder : folders) {
    checkCachePath(folder, name);
    if (cached) checkCachePath(folder, *cached);
    // Tried even without a cache name; a last part of ".." must get no path.
    checkCachePath(folder, *last);
  }
  return 0;
}
