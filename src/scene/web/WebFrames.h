#pragma once

// The byte frames between the game and its web helper process: a 32-bit length, then a
// payload of fixed-width numbers and length-prefixed strings. Both ends are this program on
// this machine, so numbers go in its own byte order.

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace scene::webframes {

// A body is capped well below this by the client's limits; anything longer is garbled.
constexpr std::uint32_t kMaxFrame = 64u * 1024u * 1024u;

enum Type : std::uint8_t {
  kRequest = 'R',   // game -> helper: id, post, allowFile, limits, url, fields
  kCancel = 'C',    // game -> helper: id
  kProgress = 'P',  // helper -> game: id, progress
  kDone = 'D',      // helper -> game: id, status, error, body
};

class Writer {
 public:
  explicit Writer(Type type) {
    bytes_.assign(4, '\0');
    put<std::uint8_t>(type);
  }
  template <typename T>
  Writer& put(T value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  Writer& str(std::string_view s) {
    put(static_cast<std::uint32_t>(s.size()));
    bytes_.append(s);
    return *this;
  }
  // The frame with its length in front.
  const std::string& frame() {
    const auto n = static_cast<std::uint32_t>(bytes_.size() - 4);
    std::memcpy(bytes_.data(), &n, 4);
    return bytes_;
  }

 private:
  std::string bytes_;
};

// Reads one payload; every read fails (and stays failed) past its end.
class Reader {
 public:
  explicit Reader(std::string_view payload) : rest_(payload) {}
  template <typename T>
  bool get(T& value) {
    if (!ok_ || rest_.size() < sizeof value) return ok_ = false;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }
  bool str(std::string& s) {
    std::uint32_t n = 0;
    if (!get(n) || rest_.size() < n) return ok_ = false;
    s.assign(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return true;
  }
  // Everything read, nothing left over.
  bool complete() const { return ok_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

// Takes the first whole frame's payload off `buffer`; nullopt while it is still arriving.
// Sets `garbled` for a length no frame may have.
inline std::optional<std::string> takeFrame(std::string& buffer, bool& garbled) {
  if (buffer.size() < 4) return std::nullopt;
  std::uint32_t n = 0;
  std::memcpy(&n, buffer.data(), 4);
  if (n == 0 || n > kMaxFrame) {
    garbled = true;
    return std::nullopt;
  }
  if (buffer.size() - 4 < n) return std::nullopt;
  std::string payload = buffer.substr(4, n);
  buffer.erase(0, 4 + static_cast<std::size_t>(n));
  return payload;
}

// Takes each whole frame off `buffer` and hands its payload to `apply`, which is false for one
// it cannot read. False once a frame is garbled; what follows it is not read.
template <typename Apply>
bool drain(std::string& buffer, Apply&& apply) {
  bool garbled = false;
  while (auto payload = takeFrame(buffer, garbled))
    if (!apply(*payload)) return false;
  return !garbled;
}

// The whole of `bytes` onto a stream socket; false once the other end has gone (never a
// SIGPIPE).
inline bool sendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace scene::webframes
