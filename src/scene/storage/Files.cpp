#include "scene/storage/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "scene/system/Log.h"

namespace fs = std::filesystem;

namespace scene {

namespace {

constexpr std::size_t kMaxFileNameBytes = 255;

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a failure here only loses durability, not data.
void syncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempSuffix = 6;  // mkostemp's XXXXXX

bool writeAtomically(const std::string& path, const std::uint8_t* data, std::size_t size) {
  fs::path target(path);
  if (target.filename().empty()) {
    Log::error("files: cannot write to ", path, ": not a file name");
    return false;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern =
      (folder / ("." + target.filename().string() + std::string(kTempMark) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    Log::error("files: cannot write ", path, ": ", std::strerror(errno));
    return false;
  }
  const std::string temp(name.data());
  bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data, size) && ::fsync(fd) == 0;
  int savedErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    Log::error("files: cannot write ", path, ": ", std::strerror(savedErrno));
    return false;
  }
  syncFolder(folder);
  return true;
}

bool isTemporaryName(const std::string& name) {
  if (name.size() < 1 + kTempMark.size() + kTempSuffix || name.front() != '.') return false;
  return name.compare(name.size() - kTempSuffix - kTempMark.size(), kTempMark.size(), kTempMark) ==
         0;
}

fs::path executableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

bool isFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::optional<std::string>& resourceRootSlot() {
  static std::optional<std::string> root;
  return root;
}

}  // namespace

bool isWriteTemporary(const std::string& name) {
  return isTemporaryName(name);
}

int sweepStaleTemporaries(const std::string& folder, std::chrono::seconds maxAge) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
  int removed = 0;
  for (const fs::directory_entry& e : it) {
    const std::string name = e.path().filename().string();
    if (!isTemporaryName(name) || !e.is_regular_file(ec)) continue;
    const auto written = e.last_write_time(ec);
    if (ec || now - written < maxAge) continue;
    if (fs::remove(e.path(), ec)) {
      ++removed;
      Log::info("files: removed ", e.path().string(), ", left by a write that never finished");
    }
  }
  return removed;
}

bool folderExists(const std::string& path) {
  return isFolder(path);
}

bool createFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (isFolder(path)) return true;
  Log::error("files: cannot create folder ", path, ": ", ec.message());
  return false;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool deleteFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  Log::error("files: cannot delete ", path, ": ", std::strerror(errno));
  return false;
}

bool writeAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  return writeAtomically(path, bytes.data(), bytes.size());
}

bool writeText(const std::string& path, std::string_view text) {
  return writeAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::optional<std::vector<std::uint8_t>> readAllBytes(const std::string& path, std::size_t cap) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      Log::debug("files: no file ", path);
    } else {
      Log::warn("files: cannot read ", path, ": ", std::strerror(errno));
    }
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    Log::warn("files: ", path, " is not a readable file");
    ::close(fd);
    return std::nullopt;
  }
  // The size is checked while reading as well: the file may grow under us.
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Log::warn("files: cannot read ", path, ": ", std::strerror(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > cap) {
      Log::warn("files: ", path, " is larger than ", cap, " bytes, not read");
      ::close(fd);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> readText(const std::string& path, std::size_t cap) {
  auto bytes = readAllBytes(path, cap);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxFileNameBytes || name == "." || name == "..") return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

std::string DataFolder::defaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored, as the XDG rules say.
  if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "orbelle").string();
  const char* home = std::getenv("HOME");
  std::string homePath = home != nullptr ? home : "";
  if (homePath.empty()) {
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
      homePath = user->pw_dir;
    }
  }
  if (homePath.empty()) homePath = ".";
  return (fs::path(homePath) / ".local" / "share" / "orbelle").string();
}

DataFolder::DataFolder() : DataFolder(defaultPath()) {}

DataFolder::DataFolder(std::string path) : path_(std::move(path)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  if (path_.empty()) path_ = ".";
}

std::string DataFolder::cacheFolder() const {
  return path_ + "/Resources/";
}

std::optional<std::string> DataFolder::cachePath(std::string_view name) const {
  if (!isPlainFileName(name)) {
    Log::warn("files: refused cache file name \"", name, "\"");
    return std::nullopt;
  }
  return cacheFolder() + std::string(name);
}

std::vector<std::string> resourceSearchPath() {
  std::vector<fs::path> candidates;
  fs::path exeFolder = executableFolder();
  if (!exeFolder.empty()) {
    candidates.push_back(exeFolder / "resources");
    candidates.push_back(exeFolder / ".." / "resources");
#ifdef ORBELLE_DATADIR_FROM_BINDIR
    // An installed tree moved elsewhere as a whole still finds its own share folder.
    candidates.push_back(exeFolder / ORBELLE_DATADIR_FROM_BINDIR);
#endif
    candidates.push_back(exeFolder / ".." / "share" / "orbelle");
  }
#ifdef ORBELLE_INSTALL_DATADIR
  candidates.push_back(ORBELLE_INSTALL_DATADIR);
#endif
  candidates.push_back("/usr/local/share/orbelle");
  candidates.push_back("/usr/share/orbelle");
  std::vector<std::string> out;
  for (const auto& candidate : candidates) {
    std::string path = candidate.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
  }
  return out;
}

std::string findResourceRoot() {
  if (const char* env = std::getenv("ORBELLE_RESOURCES"); env != nullptr && env[0] != '\0') {
    if (isFolder(env)) return fs::path(env).lexically_normal().string();
    Log::warn("files: ORBELLE_RESOURCES=", env, " is not a folder");
  }
  for (const auto& candidate : resourceSearchPath()) {
    if (isFolder(candidate)) return candidate;
  }
  return {};
}

std::string describeResourceSearch() {
  std::string out;
  for (const auto& candidate : resourceSearchPath()) out += (out.empty() ? "" : ", ") + candidate;
  return out + " (or the folder ORBELLE_RESOURCES names)";
}

const std::string& resourceRoot() {
  auto& slot = resourceRootSlot();
  if (!slot) {
    slot = findResourceRoot();
    if (slot->empty()) {
      Log::error("files: no built-in resources found; searched ", describeResourceSearch());
    } else {
      Log::info("files: built-in resources in ", *slot);
    }
  }
  return *slot;
}

void setResourceRoot(std::string root) {
  resourceRootSlot() = std::move(root);
}

bool isResourceName(std::string_view name) {
  if (name.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = name.find('/', start);
    std::string_view part = name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!isPlainFileName(part)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::optional<std::string> resourcePath(std::string_view name) {
  if (!isResourceName(name)) {
    Log::warn("files: refused resource name \"", name, "\"");
    return std::nullopt;
  }
  const std::string& root = resourceRoot();
  if (root.empty()) return std::nullopt;
  return root + "/" + std::string(name);
}

std::optional<std::string> readResourceText(std::string_view name, std::size_t cap) {
  auto path = resourcePath(name);
  if (!path) return std::nullopt;
  auto text = readText(*path, cap);
  if (!text) Log::warn("files: no built-in resource \"", name, "\"");
  return text;
}

}  // namespace scene
