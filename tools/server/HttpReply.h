#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orbserver {

// An open file that is the body of one reply; closed unless handed on to the sender.
class ReplyFile {
 public:
  ReplyFile() = default;
  ReplyFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ReplyFile(ReplyFile&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}
  ReplyFile& operator=(ReplyFile&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ReplyFile(const ReplyFile&) = delete;
  ReplyFile& operator=(const ReplyFile&) = delete;
  ~ReplyFile() { reset(); }

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  // The descriptor, now the caller's to close.
  int release() {
    size_ = 0;
    return std::exchange(fd_, -1);
  }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// One answer of either service, independent of the HTTP library.
struct HttpReply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;  // unless `file` is open
  ReplyFile file;    // sent from the descriptor, so no copy of the file is held
  std::vector<std::pair<std::string, std::string>> headers;
  std::string note;    // what the request log line says about the outcome
  bool close = false;  // the connection closes after this reply

  static HttpReply text(int status, std::string body, std::string note) {
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    r.body.push_back('\n');
    r.note = std::move(note);
    return r;
  }
};

}  // namespace orbserver
