#include "scene/web/Web.h"

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <future>

#include "scene/render/ImageDecode.h"
#include "scene/system/LoadedLibrary.h"
#include "scene/system/Log.h"
#include "scene/web/WebFrames.h"
#include "scene/web/WebInternal.h"

#ifndef ORBELLE_VERSION
#define ORBELLE_VERSION "dev"
#endif

namespace scene {

namespace {

// libcurl and the thirty libraries under it (TLS, Kerberos, LDAP, SSH...) took a third of every
// start-up just to load, before the window could open: they are loaded on a thread of their
// own once a web client is made, while the display is set up, and the first request waits for
// them if it must.
struct CurlLibrary {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

constexpr const char* kCurlLibrary = "libcurl.so.4";

// Null (logged) when the library, one of its functions or its set-up is missing.
const CurlLibrary* loadCurl() {
  LoadedLibrary so(kCurlLibrary);
  static CurlLibrary lib;
  so.bind(lib.globalInit, "curl_global_init");
  so.bind(lib.easyInit, "curl_easy_init");
  so.bind(lib.easyCleanup, "curl_easy_cleanup");
  so.bind(lib.easySetopt, "curl_easy_setopt");
  so.bind(lib.easyGetinfo, "curl_easy_getinfo");
  so.bind(lib.easyStrerror, "curl_easy_strerror");
  so.bind(lib.multiInit, "curl_multi_init");
  so.bind(lib.multiCleanup, "curl_multi_cleanup");
  so.bind(lib.multiAddHandle, "curl_multi_add_handle");
  so.bind(lib.multiRemoveHandle, "curl_multi_remove_handle");
  so.bind(lib.multiPerform, "curl_multi_perform");
  so.bind(lib.multiPoll, "curl_multi_poll");
  so.bind(lib.multiInfoRead, "curl_multi_info_read");
  so.bind(lib.slistAppend, "curl_slist_append");
  so.bind(lib.slistFreeAll, "curl_slist_free_all");
  if (!so.complete()) {
    Log::error("web: ", kCurlLibrary, ": ", so.error(), "; offline");
    return nullptr;
  }
  if (lib.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    Log::error("web: libcurl would not start; offline");
    return nullptr;
  }
  return &lib;
}

// Started by the first web client; the same load for every later one.
std::shared_future<const CurlLibrary*>& curlLoad() {
  static std::shared_future<const CurlLibrary*> load =
      std::async(std::launch::async, loadCurl).share();
  return load;
}

WebHelper& helperConfig() {
  static WebHelper helper;
  return helper;
}

}  // namespace

void setWebHelper(WebHelper helper) {
  helperConfig() = std::move(helper);
}

// The game's end of the helper: requests go out as frames, outcomes come back as frames.
struct WebClient::Remote {
  WebHelper helper;
  int fd = -1;
  std::string in;
  std::uint64_t nextId = 1;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<WebRequest>>> pending;
  std::chrono::steady_clock::time_point idleSince = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastLook;

  explicit Remote(WebHelper h) : helper(std::move(h)) {}
  ~Remote() {
    endAll("cancelled", false);
    disconnect();
  }

  void disconnect() {
    if (fd >= 0) ::close(fd);  // the helper ends when it reads the end
    fd = -1;
    in.clear();
  }
  // Ends every pending request with `why`.
  void endAll(const std::string& why, bool log) {
    for (auto& [id, request] : pending) {
      request->done_ = true;
      request->error_ = why;
      request->body_.clear();
      if (log) logOutcome(*request);
    }
    pending.clear();
  }
  void lost(const std::string& why) {
    Log::warn("web: ", why);
    disconnect();
    endAll(why, true);
  }

  bool send(const std::string& frame) {
    // A helper that ended while nothing was asked of it is only found out here: one more try
    // on a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool fresh = fd < 0;
      if (fresh) {
        fd = helper.connect ? helper.connect() : -1;
        if (fd < 0) return false;
      }
      if (webframes::sendAll(fd, frame)) return true;
      if (fresh || !pending.empty()) {
        lost("the web helper went away");
        return false;
      }
      disconnect();
    }
    return false;
  }

  void start(const std::shared_ptr<WebRequest>& request, bool post, const WebFormFields& fields,
             AllowFile allowFile, const WebLimits& limits) {
    const std::uint64_t id = nextId++;
    webframes::Writer w(webframes::kRequest);
    w.put(id)
        .put<std::uint8_t>(post)
        .put<std::uint8_t>(allowFile == AllowFile::Yes)
        .put<std::int64_t>(limits.connectTimeout.count())
        .put<std::int64_t>(limits.stallTimeout.count())
        .put<std::int64_t>(limits.totalTimeout.count())
        .put<std::int64_t>(limits.maxRedirects)
        .put<std::uint64_t>(limits.maxBodyBytes)
        .str(request->url_)
        .put(static_cast<std::uint32_t>(fields.size()));
    for (const auto& [name, value] : fields) w.str(name).str(value);
    if (!send(w.frame())) {
      request->refuse("no transfer engine");
      return;
    }
    pending.emplace_back(id, request);
  }

  void poll() {
    // Requests nobody holds any more are cancelled first.
    std::vector<std::uint64_t> dropped;
    std::erase_if(pending, [&](const auto& p) {
      if (p.second.use_count() > 1) return false;
      Log::debug("web: ", p.second->url_, " dropped while pending");
      dropped.push_back(p.first);
      return true;
    });
    for (const std::uint64_t id : dropped)
      if (fd < 0 || !send(webframes::Writer(webframes::kCancel).put(id).frame())) break;
    if (fd < 0) {
      if (helper.reap) helper.reap();
      return;
    }
    // With nothing asked there is nothing to hear but the helper's end: a look four times a
    // second, not a system call every frame.
    const auto now = std::chrono::steady_clock::now();
    if (pending.empty() && now - lastLook < std::chrono::milliseconds(250)) return;
    lastLook = now;
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        in.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      read();  // what came before the end still counts
      if (fd >= 0 && !pending.empty()) lost("the web helper ended");
      disconnect();
      return;
    }
    read();
    if (!pending.empty()) {
      idleSince = now;
    } else if (fd >= 0 && now - idleSince >= helper.idleClose) {
      Log::debug("web: helper let go");
      disconnect();
    }
  }

  // Applies every whole frame received.
  void read() {
    const bool readable = webframes::drain(in, [&](const std::string& p) { return apply(p); });
    if (!readable && fd >= 0) lost("garbled reply from the web helper");
  }

  bool apply(const std::string& payload) {
    webframes::Reader r(payload);
    std::uint8_t type = 0;
    std::uint64_t id = 0;
    if (!r.get(type) || !r.get(id)) return false;
    auto it =
        std::find_if(pending.begin(), pending.end(), [&](const auto& p) { return p.first == id; });
    if (type == webframes::kProgress) {
      float progress = 0;
      if (!r.get(progress) || !r.complete()) return false;
      if (it != pending.end()) it->second->progress_ = std::clamp(progress, 0.0f, 0.99f);
      return true;
    }
    if (type != webframes::kDone) return false;
    std::int64_t status = 0;
    std::string error, body;
    if (!r.get(status) || !r.str(error) || !r.str(body) || !r.complete()) return false;
    if (it == pending.end()) return true;  // cancelled meanwhile
    WebRequest& request = *it->second;
    request.status_ = static_cast<long>(status);
    request.error_ = std::move(error);
    request.done_ = true;
    if (request.error_.empty()) {
      request.body_.assign(body.begin(), body.end());
      request.progress_ = 1.0f;
    }
    logOutcome(request);
    pending.erase(it);
    return true;
  }
};

struct WebClient::Impl {
  struct Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<WebRequest> request;
    curl_slist* headers = nullptr;
    std::size_t maxBody = 0;
    bool isFile = false;
    // Stall watch: anything received or sent counts as activity.
    curl_off_t activity = -1;
    std::chrono::steady_clock::time_point lastActivity;
    char errorText[CURL_ERROR_SIZE] = {};
  };

  const CurlLibrary* curl = nullptr;
  CURLM* multi = nullptr;
  bool started = false;
  std::vector<std::unique_ptr<Transfer>> transfers;

  // The transfer engine, made at the first request: false when there is none.
  bool start() {
    if (!started) {
      started = true;
      curl = curlLoad().get();
      if (curl) multi = curl->multiInit();
      if (multi == nullptr) Log::error("web: cannot start the transfer engine");
    }
    return multi != nullptr;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    auto& body = transfer->request->body_;
    if (n > transfer->maxBody - body.size()) {
      transfer->request->overCap_ = true;
      return 0;  // curl stops the transfer with a write error
    }
    body.insert(body.end(), data, data + n);
    return n;
  }

  void release(Transfer& transfer) {
    curl->multiRemoveHandle(multi, transfer.easy);
    curl->easyCleanup(transfer.easy);
    curl->slistFreeAll(transfer.headers);
    transfer.easy = nullptr;
    transfer.headers = nullptr;
  }

  // `stalled` is set when our own stall watch ends the transfer.
  void finish(Transfer& transfer, CURLcode code, const WebLimits& limits, bool stalled = false) {
    WebRequest& request = *transfer.request;
    const std::size_t maxBody = limits.maxBodyBytes;
    long status = 0;
    curl->easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    request.status_ = status;
    if (stalled) {
      request.error_ =
          "stalled: nothing received for " + std::to_string(limits.stallTimeout.count()) + " ms";
    } else if (request.overCap_ || code == CURLE_FILESIZE_EXCEEDED) {
      request.error_ = "body larger than " + std::to_string(maxBody) + " bytes";
    } else if (code != CURLE_OK) {
      request.error_ = curl->easyStrerror(code);
      if (transfer.errorText[0] != '\0') request.error_ += std::string(": ") + transfer.errorText;
    } else if (!transfer.isFile && (status < 200 || status > 299)) {
      request.error_ = "HTTP status " + std::to_string(status);
    }
    request.done_ = true;
    if (request.error_.empty()) {
      request.progress_ = 1.0f;
    } else {
      request.body_.clear();
    }
    logOutcome(request);
    release(transfer);
  }

  // True when the transfer has shown no activity for the stall time.
  bool stalled(Transfer& transfer, std::chrono::milliseconds stallTimeout,
               std::chrono::steady_clock::time_point now) const {
    long headerBytes = 0;
    curl_off_t sent = 0;
    curl->easyGetinfo(transfer.easy, CURLINFO_HEADER_SIZE, &headerBytes);
    curl->easyGetinfo(transfer.easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_off_t activity = static_cast<curl_off_t>(headerBytes) + sent +
                          static_cast<curl_off_t>(transfer.request->body_.size());
    if (activity != transfer.activity) {
      transfer.activity = activity;
      transfer.lastActivity = now;
      return false;
    }
    return now - transfer.lastActivity >= stallTimeout;
  }

  void updateProgress(Transfer& transfer) {
    curl_off_t expected = -1;
    curl->easyGetinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    if (expected <= 0) return;
    float fraction = static_cast<float>(static_cast<double>(transfer.request->body_.size()) /
                                        static_cast<double>(expected));
    // 1 is kept for a finished, successful request.
    transfer.request->progress_ = std::clamp(fraction, 0.0f, 0.99f);
  }
};

WebClient::WebClient(WebLimits limits) : limits_(limits), impl_(std::make_unique<Impl>()) {
  if (helperConfig().connect && !limits_.lockstep)
    remote_ = std::make_unique<Remote>(helperConfig());
  else
    curlLoad();
}

WebClient::WebClient(WebLimits limits, InThisProcess)
    : limits_(limits), impl_(std::make_unique<Impl>()) {
  curlLoad();
}

WebClient::~WebClient() {
  for (auto& transfer : impl_->transfers) {
    transfer->request->done_ = true;
    transfer->request->error_ = "cancelled";
    impl_->release(*transfer);
  }
  impl_->transfers.clear();
  if (impl_->multi != nullptr) impl_->curl->multiCleanup(impl_->multi);
  // libcurl may still be starting on its thread (OpenSSL with it): a process that ended now
  // would tear OpenSSL down under that start and crash. A game quit right after it began waits
  // for the start to finish.
  if (!remote_) curlLoad().wait();
}

std::shared_ptr<WebRequest> WebClient::get(std::string_view url, AllowFile allowFile) {
  auto request = WebRequest::forUrl(url);
  auto fail = [&](std::string why) {
    request->refuse(std::move(why));
    return request;
  };
  if (std::string why = refusal(url, allowFile == AllowFile::Yes); !why.empty())
    return fail(std::move(why));
  if (remote_) {
    remote_->start(request, false, {}, allowFile, limits_);
    return request;
  }
  const bool isFile = lowerScheme(url) == "file";
  if (!impl_->start()) return fail("no transfer engine");
  const CurlLibrary& curl = *impl_->curl;
  CURL* easy = curl.easyInit();
  if (easy == nullptr) return fail("cannot start a transfer");

  auto transfer = std::make_unique<Impl::Transfer>();
  transfer->easy = easy;
  transfer->request = request;
  transfer->maxBody = limits_.maxBodyBytes;
  transfer->isFile = isFile;
  transfer->lastActivity = std::chrono::steady_clock::now();

  curl.easySetopt(easy, CURLOPT_URL, request->url_.c_str());
  curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, isFile ? "http,https,file" : "http,https");
  curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easySetopt(easy, CURLOPT_MAXREDIRS, limits_.maxRedirects);
  curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                  static_cast<long>(limits_.connectTimeout.count()));
  curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalTimeout.count()));
  curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
  curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl.easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl.easySetopt(easy, CURLOPT_USERAGENT, "Orbelle/" ORBELLE_VERSION);
  curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
  curl.easySetopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl.easySetopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);

  if (curl.multiAddHandle(impl_->multi, easy) != CURLM_OK) {
    curl.easyCleanup(easy);
    return fail("cannot queue the transfer");
  }
  impl_->transfers.push_back(std::move(transfer));
  return request;
}

std::shared_ptr<WebRequest> WebClient::post(std::string_view url, const WebFormFields& fields) {
  // Forms go to the web only, never to a file.
  if (std::string why = refusal(url, false); !why.empty() || remote_) {
    auto request = WebRequest::forUrl(url);
    if (!why.empty())
      request->refuse(std::move(why));
    else
      remote_->start(request, true, fields, AllowFile::No, limits_);
    return request;
  }
  auto request = get(url);
  if (request->done()) return request;
  Impl::Transfer& transfer = *impl_->transfers.back();
  const CurlLibrary& curl = *impl_->curl;
  // The multi handle reads options when the transfer starts, at the next poll.
  std::string body = formEncode(fields);
  curl.easySetopt(transfer.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl.easySetopt(transfer.easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
  // A redirected form goes on as the same POST with the same fields, whatever the status: by
  // default curl turns a POST into a bodiless GET on 301, 302 and 303, and the reply to that
  // would be read as the service's answer.
  curl.easySetopt(transfer.easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  // No "Expect: 100-continue" round trip for larger forms.
  transfer.headers = curl.slistAppend(nullptr, "Expect:");
  curl.easySetopt(transfer.easy, CURLOPT_HTTPHEADER, transfer.headers);
  return request;
}

void WebClient::poll() {
  if (remote_) {
    remote_->poll();
    return;
  }
  if (impl_->multi == nullptr) return;
  const CurlLibrary& curl = *impl_->curl;
  // Requests nobody holds any more are cancelled first.
  std::erase_if(impl_->transfers, [&](const std::unique_ptr<Impl::Transfer>& transfer) {
    if (transfer->request.use_count() > 1) return false;
    Log::debug("web: ", transfer->request->url_, " dropped while pending");
    impl_->release(*transfer);
    return true;
  });
  if (impl_->transfers.empty()) return;

  int running = 0;
  curl.multiPerform(impl_->multi, &running);
  // The transfers' own time-outs bound this wait.
  while (limits_.lockstep && running > 0) {
    curl.multiPoll(impl_->multi, nullptr, 0, 100, nullptr);
    curl.multiPerform(impl_->multi, &running);
  }
  int left = 0;
  while (CURLMsg* message = curl.multiInfoRead(impl_->multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it =
        std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                     [&](const auto& transfer) { return transfer->easy == message->easy_handle; });
    if (it == impl_->transfers.end()) continue;
    impl_->finish(**it, message->data.result, limits_);
  }
  // curl's own low-speed check averages over several seconds, so a burst followed by silence
  // would run well past the stall time; this watch ends it on time.
  const auto now = std::chrono::steady_clock::now();
  for (auto& transfer : impl_->transfers) {
    if (transfer->easy == nullptr) continue;
    if (impl_->stalled(*transfer, limits_.stallTimeout, now)) {
      impl_->finish(*transfer, CURLE_OK, limits_, true);
    } else {
      impl_->updateProgress(*transfer);
    }
  }
  std::erase_if(impl_->transfers, [](const auto& transfer) { return transfer->easy == nullptr; });
}

std::size_t WebClient::pendingCount() const {
  if (remote_) return remote_->pending.size();
  return impl_->transfers.size();
}

}  // namespace scene
