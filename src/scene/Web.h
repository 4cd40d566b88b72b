#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/Image.h"

namespace scene {

struct WebLimits {
  std::chrono::milliseconds connectTimeout{10'000};
  // A transfer that receives (or sends) nothing for this long ends with an error. The clock
  // starts with the request, so it also bounds waiting for the connection and the reply.
  std::chrono::milliseconds stallTimeout{15'000};
  std::chrono::milliseconds totalTimeout{60'000};
  long maxRedirects = 3;
  // Each poll waits until every transfer under way has ended, so a request ends in the frame
  // after the one that made it whatever the network's timing: replays stay exact. Only for
  // unpaced runs and recordings, where a frame may wait.
  bool lockstep = false;
  // Counted as the body arrives, not only from the announced length.
  std::size_t maxBodyBytes = 16u * 1024u * 1024u;
};

using WebFormFields = std::vector<std::pair<std::string, std::string>>;

// Only the game's own cache is read through file:// addresses, so the file scheme has to be
// asked for on each request.
enum class AllowFile { No, Yes };

// One request's state, filled in by WebClient::poll(). A request is done once, either with an
// empty error() (success, progress 1) or with an error text.
class WebRequest {
 public:
  const std::string& url() const { return url_; }
  bool done() const { return done_; }
  const std::string& error() const { return error_; }
  bool ok() const { return done_ && error_.empty(); }
  // 0 … 1: received / announced length while under way (0 when unknown), 1 on success.
  float progress() const { return progress_; }
  long status() const { return status_; }  // HTTP status, 0 for file:// or before a reply

  // The body as text; a leading UTF-8 byte order mark is dropped.
  std::string text() const;
  const std::vector<std::uint8_t>& bytes() const { return body_; }
  // The body decoded as a picture, PNG, JPEG, GIF, BMP or WebP (decoded on each call); nullopt
  // when it is none of them.
  std::optional<Image> image() const;

 private:
  friend class WebClient;
  std::string url_;
  bool done_ = false;
  std::string error_;
  float progress_ = 0.0f;
  long status_ = 0;
  std::vector<std::uint8_t> body_;
  bool overCap_ = false;
};

// Runs transfers on the libcurl multi interface. poll() is called once per frame and never
// blocks. Dropping the last reference to a pending request cancels it at the next poll();
// destroying the client ends every pending request with an error.
class WebClient {
 public:
  explicit WebClient(WebLimits limits = {});
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  std::shared_ptr<WebRequest> get(std::string_view url, AllowFile allowFile = AllowFile::No);
  // Fields are URL-encoded in the given order (application/x-www-form-urlencoded).
  std::shared_ptr<WebRequest> post(std::string_view url, const WebFormFields& fields);

  void poll();
  std::size_t pendingCount() const;
  const WebLimits& limits() const { return limits_; }

 private:
  struct Impl;
  WebLimits limits_;
  std::unique_ptr<Impl> impl_;
};

// "a b&c" -> "a+b%26c": letters, digits and "*-._" stay, space becomes '+', the rest %XX.
std::string formEncode(std::string_view text);
std::string formEncode(const WebFormFields& fields);

}  // namespace scene
