#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/render/Image.h"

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
  static std::shared_ptr<WebRequest> forUrl(std::string_view url);
  // Ends it at once, before any transfer, with `why` in the log.
  void refuse(std::string why);
  std::string url_;
  bool done_ = false;
  std::string error_;
  float progress_ = 0.0f;
  long status_ = 0;
  std::vector<std::uint8_t> body_;
  bool overCap_ = false;
};

// A request's outcome in the log, the same wherever its transfer ran.
void logOutcome(const WebRequest& request);

// Runs transfers on the libcurl multi interface. poll() is called once per frame and never
// blocks. Dropping the last reference to a pending request cancels it at the next poll();
// destroying the client ends every pending request with an error.
class WebClient {
 public:
  explicit WebClient(WebLimits limits = {});
  // Transfers in this process whatever setWebHelper() says: the helper's own clients.
  struct InThisProcess {};
  WebClient(WebLimits limits, InThisProcess);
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
  struct Remote;
  WebLimits limits_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Remote> remote_;  // transfers in a helper process
};

// The transfers of web clients can run in a helper process, so that libcurl and the thirty
// libraries under it are never loaded into the game: the helper starts at a client's first
// request and is let go once nothing has been asked of it for a while. A connector starts one
// and gives this process's end of a stream socket to it (-1 when it cannot); the helper runs
// runWebHelper() on the other end.
using WebHelperConnector = std::function<int()>;
struct WebHelper {
  WebHelperConnector connect;
  // Collects helpers that have ended; called while none runs.
  std::function<void()> reap;
  // With nothing pending for this long, the helper is let go; the next request starts another.
  std::chrono::milliseconds idleClose{20'000};
};
// For clients made from here on; an empty connector runs transfers in this process, as do
// clients in lockstep (a replay's frames may not wait on another process).
void setWebHelper(WebHelper helper);
// Starts `argv` (argv[0] a path) with the socket as its standard input and output, and an
// empty signal mask.
WebHelper spawnWebHelper(std::vector<std::string> argv);
// The helper's side: runs the requests read from `fd` until the game closes it. The exit code:
// 0 when the game let it go, 2 for a frame it could not read.
int runWebHelper(int fd);

// "a b&c" -> "a+b%26c": letters, digits and "*-._" stay, space becomes '+', the rest %XX.
std::string formEncode(std::string_view text);
std::string formEncode(const WebFormFields& fields);

}  // namespace scene
