#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scene {

// Reads refuse files larger than their cap (logged), so a runaway file cannot exhaust memory.
inline constexpr std::size_t kDefaultReadCap = 16u * 1024u * 1024u;

bool folderExists(const std::string& path);
// Creates missing parents too; true when the folder exists afterwards.
bool createFolder(const std::string& path);
bool fileExists(const std::string& path);
bool deleteFile(const std::string& path);

// Both writes go to a temporary file in the same folder, fsync it, then rename it over the
// target: a crash leaves the old file or the new one, never half of one.
bool writeAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
bool writeText(const std::string& path, std::string_view text);
// Removes what killed writes left in a folder: temporaries of those writes older than maxAge
// (younger ones may belong to another game writing right now). How many went.
int sweepStaleTemporaries(const std::string& folder, std::chrono::seconds maxAge);
// Whether a file name is one of those writes' temporaries.
bool isWriteTemporary(const std::string& name);

std::optional<std::vector<std::uint8_t>> readAllBytes(const std::string& path,
                                                      std::size_t cap = kDefaultReadCap);
std::optional<std::string> readText(const std::string& path, std::size_t cap = kDefaultReadCap);

// A name that can only ever mean a file directly inside one folder: not empty, no '/' or '\\',
// not "." or "..", no control characters.
bool isPlainFileName(std::string_view name);

// The persistent data folder and its cache folder ("<data>/Resources/").
class DataFolder {
 public:
  // $XDG_DATA_HOME/orbelle, else ~/.local/share/orbelle.
  static std::string defaultPath();

  DataFolder();
  explicit DataFolder(std::string path);

  const std::string& path() const { return path_; }
  std::string cacheFolder() const;
  // Empty for a name that is not plain, so a server-named file never leaves the cache.
  std::optional<std::string> cachePath(std::string_view name) const;

 private:
  std::string path_;
};

// Built-in resources. The root is ORBELLE_RESOURCES if set, else the first folder of
// resourceSearchPath that exists.
std::string findResourceRoot();
// "resources" next to the executable or one folder up (build and test binaries sit in
// subfolders of the build tree), the share folder beside an installed executable, the
// install's own share folder, then the system's.
std::vector<std::string> resourceSearchPath();
// The search path as one line, for a message that says where nothing was found.
std::string describeResourceSearch();
// The root used by resourcePath; found once on first use unless set (host, tests).
const std::string& resourceRoot();
void setResourceRoot(std::string root);

// A resource name is a relative path of plain parts, like "levels/1.xml".
bool isResourceName(std::string_view name);
// Empty for a bad name or when there is no resource root; the file need not exist.
std::optional<std::string> resourcePath(std::string_view name);
std::optional<std::string> readResourceText(std::string_view name,
                                            std::size_t cap = kDefaultReadCap);

}  // namespace scene
