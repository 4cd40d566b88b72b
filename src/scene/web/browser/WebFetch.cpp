// The web client in the browser: the page's own fetch (Emscripten's fetch API) under the same
// interface, limits and error texts as the desktop's libcurl engine. Transfers end between
// frames, when the page's event loop hands their outcome over; poll() reads it.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "scene/web/Web.h"
#include "scene/web/WebInternal.h"

namespace scene {

struct WebClient::Remote {};

struct WebClient::Impl {
  struct Transfer {
    emscripten_fetch_t* fetch = nullptr;
    std::shared_ptr<WebRequest> request;
    std::string body;  // a form's, kept until the fetch ends
    const char* headers[3] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    std::size_t maxBody = 0;
    // Set by the page's callbacks.
    bool ended = false;
    bool failed = false;
    std::uint64_t received = 0;
    std::uint64_t announced = 0;
    std::chrono::steady_clock::time_point lastActivity;
  };
  std::vector<std::unique_ptr<Transfer>> transfers;
  // file:// requests (the game's own cache), answered at the next poll.
  std::vector<std::shared_ptr<WebRequest>> files;

  static Transfer* of(emscripten_fetch_t* fetch) { return static_cast<Transfer*>(fetch->userData); }
  static void onSuccess(emscripten_fetch_t* fetch) {
    if (Transfer* t = of(fetch)) t->ended = true;
  }
  static void onError(emscripten_fetch_t* fetch) {
    if (Transfer* t = of(fetch)) {
      t->ended = true;
      t->failed = true;
    }
  }
  static void onProgress(emscripten_fetch_t* fetch) {
    Transfer* t = of(fetch);
    if (!t) return;
    t->received = fetch->dataOffset + fetch->numBytes;
    t->announced = fetch->totalBytes;
    t->lastActivity = std::chrono::steady_clock::now();
  }

  // Ends the page's side of it: no callback comes for it after this.
  static void release(Transfer& t) {
    if (!t.fetch) return;
    t.fetch->userData = nullptr;
    emscripten_fetch_close(t.fetch);
    t.fetch = nullptr;
  }

  // Hands a GET (no form) or a form POST to the page's fetch, with the client's limits.
  void start(const std::shared_ptr<WebRequest>& request, const WebLimits& limits,
             const char* method, const WebFormFields* form) {
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->maxBody = limits.maxBodyBytes;
    t->lastActivity = std::chrono::steady_clock::now();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, method);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(limits.totalTimeout.count());
    if (form) {
      t->body = formEncode(*form);
      attr.requestHeaders = t->headers;
      attr.requestData = t->body.data();
      attr.requestDataSize = t->body.size();
    }
    attr.onsuccess = &onSuccess;
    attr.onerror = &onError;
    attr.onprogress = &onProgress;
    attr.userData = t.get();
    t->fetch = emscripten_fetch(&attr, request->url_.c_str());
    if (!t->fetch) {
      request->refuse("cannot start a transfer");
      return;
    }
    transfers.push_back(std::move(t));
  }

  void finish(Transfer& t, const WebLimits& limits, std::string error) {
    WebRequest& request = *t.request;
    request.status_ = t.fetch ? static_cast<long>(t.fetch->status) : 0;
    const std::size_t maxBody = limits.maxBodyBytes;
    if (error.empty() && t.fetch) {
      const std::uint64_t size = t.fetch->numBytes;
      if (size > maxBody || request.overCap_) {
        error = "body larger than " + std::to_string(maxBody) + " bytes";
      } else if (t.failed && request.status_ == 0) {
        // The browser says no more than that: refused, unreachable, or not allowed across
        // origins.
        error = "could not connect (the browser's fetch failed)";
      } else if (request.status_ < 200 || request.status_ > 299) {
        error = "HTTP status " + std::to_string(request.status_);
      } else {
        const auto* data = reinterpret_cast<const std::uint8_t*>(t.fetch->data);
        request.body_.assign(data, data + size);
      }
    }
    request.error_ = std::move(error);
    request.done_ = true;
    if (request.error_.empty()) {
      request.progress_ = 1.0f;
    } else {
      request.body_.clear();
    }
    logOutcome(request);
    release(t);
  }
};

WebClient::WebClient(WebLimits limits) : limits_(limits), impl_(std::make_unique<Impl>()) {
  if (limits_.lockstep)
    Log::warn("web: no lockstep transfers in the browser; they end as they come");
}

WebClient::WebClient(WebLimits limits, InThisProcess) : WebClient(limits) {}

WebClient::~WebClient() {
  for (auto& t : impl_->transfers) {
    t->request->done_ = true;
    t->request->error_ = "cancelled";
    Impl::release(*t);
  }
  for (auto& r : impl_->files) {
    r->done_ = true;
    r->error_ = "cancelled";
  }
}

std::shared_ptr<WebRequest> WebClient::get(std::string_view url, AllowFile allowFile) {
  auto request = WebRequest::forUrl(url);
  if (std::string why = refusal(url, allowFile == AllowFile::Yes); !why.empty()) {
    request->refuse(std::move(why));
    return request;
  }
  if (lowerScheme(url) == "file") {
    impl_->files.push_back(request);
    return request;
  }
  impl_->start(request, limits_, "GET", nullptr);
  return request;
}

std::shared_ptr<WebRequest> WebClient::post(std::string_view url, const WebFormFields& fields) {
  auto request = WebRequest::forUrl(url);
  // Forms go to the web only, never to a file.
  if (std::string why = refusal(url, false); !why.empty()) {
    request->refuse(std::move(why));
    return request;
  }
  impl_->start(request, limits_, "POST", &fields);
  return request;
}

void WebClient::poll() {
  for (auto& request : impl_->files) {
    // file:///path: the game's own cache in the page's file system.
    const std::string path = request->url_.substr(std::strlen("file://"));
    if (auto text = readText(path, limits_.maxBodyBytes + 1); !text) {
      request->error_ = "cannot read " + path;
    } else if (text->size() > limits_.maxBodyBytes) {
      request->error_ = "body larger than " + std::to_string(limits_.maxBodyBytes) + " bytes";
    } else {
      request->body_.assign(text->begin(), text->end());
      request->progress_ = 1.0f;
    }
    request->done_ = true;
    logOutcome(*request);
  }
  impl_->files.clear();
  // Requests nobody holds any more are cancelled first.
  std::erase_if(impl_->transfers, [](const std::unique_ptr<Impl::Transfer>& t) {
    if (t->request.use_count() > 1) return false;
    Log::debug("web: ", t->request->url_, " dropped while pending");
    Impl::release(*t);
    return true;
  });
  const auto now = std::chrono::steady_clock::now();
  for (auto& t : impl_->transfers) {
    if (!t->fetch) continue;
    WebRequest& request = *t->request;
    if (t->received > t->maxBody || t->announced > t->maxBody) {
      request.overCap_ = true;
      impl_->finish(*t, limits_, "body larger than " + std::to_string(t->maxBody) + " bytes");
    } else if (t->ended) {
      impl_->finish(*t, limits_, {});
    } else if (now - t->lastActivity >= limits_.stallTimeout) {
      impl_->finish(
          *t, limits_,
          "stalled: nothing received for " + std::to_string(limits_.stallTimeout.count()) + " ms");
    } else if (t->announced > 0) {
      request.progress_ = std::clamp(
          static_cast<float>(static_cast<double>(t->received) / static_cast<double>(t->announced)),
          0.0f, 0.99f);
    }
  }
  std::erase_if(impl_->transfers, [](const auto& t) { return t->fetch == nullptr; });
}

std::size_t WebClient::pendingCount() const {
  return impl_->transfers.size() + impl_->files.size();
}

// No helper processes in the browser: transfers run in the page itself.
void setWebHelper(WebHelper) {}

WebHelper spawnWebHelper(std::vector<std::string>) {
  Log::info("web: no helper process in the browser; the page's fetch makes the transfers");
  return {};
}

int runWebHelper(int) {
  return 2;
}

}  // namespace scene
