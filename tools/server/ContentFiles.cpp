#include "ContentFiles.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

namespace orbserver {
namespace {

constexpr std::size_t kMaxTargetBytes = 1024;
constexpr std::size_t kMaxSegments = 16;
constexpr std::uintmax_t kMaxLevelListBytes = 1024u * 1024u;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Resolved {
  std::vector<std::string> segments;  // checked names, from the folder down to the file
  int status = 200;
  std::string why;
};

Resolved refuse(int status, std::string why) {
  Resolved r;
  r.status = status;
  r.why = std::move(why);
  return r;
}

Resolved resolve(std::string_view target) {
  if (target.size() > kMaxTargetBytes) return refuse(414, "target longer than 1024 bytes");
  if (target.empty() || target.front() != '/') return refuse(400, "target is not an absolute path");
  const std::size_t query = target.find_first_of("?#");
  const std::string_view raw = target.substr(0, query);
  std::string decoded;
  decoded.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return refuse(400, "control, space or non-ASCII byte in the path");
    if (c == '\\') return refuse(400, "backslash in the path");
    if (c != '%') {
      decoded.push_back(c);
      continue;
    }
    if (i + 2 >= raw.size()) return refuse(400, "bad %-escape");
    const int hi = hexDigit(raw[i + 1]);
    const int lo = hexDigit(raw[i + 2]);
    if (hi < 0 || lo < 0) return refuse(400, "bad %-escape");
    const auto byte = static_cast<unsigned char>(hi * 16 + lo);
    if (byte == '/' || byte == '\\') return refuse(400, "encoded separator in the path");
    if (byte < 0x20 || byte == 0x7f) return refuse(400, "encoded control character in the path");
    decoded.push_back(static_cast<char>(byte));
    i += 2;
  }
  Resolved r;
  std::size_t start = 1;
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    r.segments.push_back(decoded.substr(start, end - start));
    start = end + 1;
  }
  if (r.segments.size() > kMaxSegments) return refuse(400, "path too deep");
  for (std::size_t k = 0; k < r.segments.size(); ++k) {
    const std::string& s = r.segments[k];
    if (s == "." || s == "..") return refuse(400, "dot segment in the path");
    if (s.empty()) {
      if (k + 1 == r.segments.size()) return refuse(404, "no folder listings");
      return refuse(400, "empty segment in the path");
    }
    if (s.front() == '.') return refuse(404, "hidden file");
  }
  return r;
}

std::atomic<bool> openat2Allowed{true};

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

constexpr int kFileFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// One name at a time, never through a link: every link is refused (ELOOP or ENOTDIR).
int walkBeneath(int rootFd, const std::vector<std::string>& segments) {
  Descriptor dir(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
  if (dir.get() < 0) return -1;
  for (std::size_t k = 0; k + 1 < segments.size(); ++k) {
    const int next =
        ::openat(dir.get(), segments[k].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -1;
    dir.reset(next);
  }
  return ::openat(dir.get(), segments.back().c_str(), kFileFlags | O_NOFOLLOW);
}

// Opens the file the segments name inside `root`; links are followed only while they stay
// inside it, so a link changed meanwhile can never lead out. -1 with errno set on failure
// (EXDEV or ELOOP: a link leaves the folder or was not followed).
int openBeneath(const std::filesystem::path& root, const std::vector<std::string>& segments) {
  if (segments.empty()) {
    errno = ENOENT;
    return -1;
  }
  Descriptor rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.get() < 0) return -1;
  if (openat2Allowed.load(std::memory_order_relaxed)) {
    std::string relative;
    for (const std::string& s : segments) relative += (relative.empty() ? "" : "/") + s;
    open_how how{};
    how.flags = static_cast<std::uint64_t>(kFileFlags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, rootFd.get(), relative.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // Kernels before 5.6 (or a filter) lack it: walk instead, from then on.
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
    openat2Allowed.store(false, std::memory_order_relaxed);
  }
  return walkBeneath(rootFd.get(), segments);
}

struct OpenedFile {
  ReplyFile file;
  int status = 200;
  std::string why;
  bool systemError = false;  // the system could not open or size it (descriptors, rights, I/O)
};

OpenedFile openFile(const std::filesystem::path& root, const std::vector<std::string>& segments,
                    std::uintmax_t cap) {
  OpenedFile out;
  Descriptor fd(openBeneath(root, segments));
  if (fd.get() < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) {
      out.status = 404;
      out.why = "no such file";
    } else if (e == EXDEV || e == ELOOP) {
      out.status = 404;
      out.why = "resolves outside the content folder (or through a link not followed)";
    } else {
      out.status = 500;
      out.why = std::string("cannot open the file: ") + std::strerror(e);
      out.systemError = true;
    }
    return out;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    out.status = 500;
    out.why = std::string("cannot size the file: ") + std::strerror(errno);
    out.systemError = true;
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.status = 404;
    out.why = "not a file";
    return out;
  }
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size > cap) {
    out.status = 500;
    out.why = "file larger than the cap of " + std::to_string(cap) + " bytes";
    return out;
  }
  // Opened without blocking (a pipe in the folder must not hold a thread); sent blocking.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  out.file = ReplyFile(fd.release(), size);
  return out;
}

// The whole of a small file, or nullopt with `why` set; `unreadable` when the system failed
// (as opposed to a missing or oversized file).
std::optional<std::string> readSmallFile(const std::filesystem::path& root,
                                         const std::vector<std::string>& segments,
                                         std::uintmax_t cap, std::string& why, bool& unreadable) {
  OpenedFile opened = openFile(root, segments, cap);
  unreadable = opened.systemError;
  if (!opened.file.isOpen()) {
    why = opened.why;
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(opened.file.size()), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(opened.file.fd(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot read the file: ") + std::strerror(errno);
      unreadable = true;
      return std::nullopt;
    }
    if (n == 0) {
      why = "short read";
      return std::nullopt;
    }
    got += static_cast<std::size_t>(n);
  }
  return text;
}

}  // namespace

std::string contentTypeFor(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".xml") return "application/xml";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

HttpReply serveContent(const std::filesystem::path& root, std::string_view method,
                       std::string_view target) {
  if (method != "GET" && method != "HEAD") {
    HttpReply r = HttpReply::text(405, "only GET and HEAD", "method not allowed");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  const Resolved where = resolve(target);
  if (where.status != 200) {
    return HttpReply::text(where.status, where.status == 404 ? "not found" : "refused", where.why);
  }
  OpenedFile opened = openFile(root, where.segments, kMaxContentFileBytes);
  if (!opened.file.isOpen()) {
    return HttpReply::text(opened.status,
                           opened.status == 404 ? "not found" : "cannot read the file", opened.why);
  }
  HttpReply r;
  r.contentType = contentTypeFor(where.segments.back());
  r.note = std::to_string(opened.file.size()) + " bytes";
  r.file = std::move(opened.file);
  return r;
}

void useOpenat2(bool allowed) {
  openat2Allowed.store(allowed, std::memory_order_relaxed);
}

std::int32_t levelListVersion(const std::filesystem::path& root, std::string& note) {
  const std::filesystem::path file = root / std::filesystem::path(std::string(kLevelListPath));
  std::vector<std::string> segments;
  for (const auto& part : std::filesystem::path(std::string(kLevelListPath))) {
    segments.push_back(part.string());
  }
  std::string why;
  bool unreadable = false;
  auto text = readSmallFile(root, segments, kMaxLevelListBytes, why, unreadable);
  if (!text) {
    note = "level list " + file.string() + ": " + why;
    // A list that is there but cannot be read says nothing about its version.
    return unreadable ? 0 : 1;
  }
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    note = "level list " + file.string() + " is not a JSON object";
    return 1;
  }
  const auto it = doc.find("Version");
  if (it == doc.end() || !it->is_number_integer()) {
    note = "level list " + file.string() + " has no integer \"Version\"";
    return 1;
  }
  const auto v = it->get<std::int64_t>();
  if (v < 1 || v > std::numeric_limits<std::int32_t>::max()) {
    note = "level list " + file.string() + " has a \"Version\" outside 1..2147483647";
    return 1;
  }
  return static_cast<std::int32_t>(v);
}

}  // namespace orbserver
