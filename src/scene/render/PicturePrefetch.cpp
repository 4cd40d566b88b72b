#include "scene/render/PicturePrefetch.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "scene/render/ImageDecode.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace scene {

namespace {

// A built-in picture file is never larger than this.
constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

struct Prefetch {
  std::mutex mutex;
  std::condition_variable done;
  std::deque<std::string> queue;
  // Asked for: null while waiting or decoding, then the picture (null again if unreadable).
  std::map<std::string, std::unique_ptr<Image>, std::less<>> pictures;
  std::map<std::string, bool, std::less<>> finished;
  // Pictures decoded to fit a box, and the sizes they are wanted at.
  std::map<std::string, std::pair<int, int>, std::less<>> fits, expected;
  std::thread worker;
  bool running = false;  // the worker has work or is at it
  bool stop = false;

  ~Prefetch() { end(); }

  void end() {
    {
      std::lock_guard lock(mutex);
      stop = true;
      queue.clear();
    }
    done.notify_all();
    if (worker.joinable()) worker.join();
    std::lock_guard lock(mutex);
    pictures.clear();
    finished.clear();
    fits.clear();
    expected.clear();
    stop = false;
  }

  void run() {
    for (;;) {
      std::string name;
      {
        std::lock_guard lock(mutex);
        if (stop || queue.empty()) {
          running = false;
          return;
        }
        name = std::move(queue.front());
        queue.pop_front();
      }
      std::optional<std::pair<int, int>> fit;
      {
        std::lock_guard lock(mutex);
        if (auto f = fits.find(name); f != fits.end()) fit = f->second;
      }
      std::unique_ptr<Image> image;
      if (const auto path = resourcePath(name)) {
        std::optional<Image> decoded;
        if (!fit) {
          decoded = loadPngFile(*path);
        } else if (const auto bytes = readAllBytes(*path, kMaxFileBytes)) {
          decoded = decodeImageToFit(*bytes, fit->first, fit->second);
        }
        if (decoded) image = std::make_unique<Image>(std::move(*decoded));
      }
      {
        std::lock_guard lock(mutex);
        pictures[name] = std::move(image);
        finished[name] = true;
      }
      done.notify_all();
    }
  }
};

Prefetch& prefetch() {
  static Prefetch p;
  return p;
}

}  // namespace

void prefetchPictureToFit(const std::string& name, int width, int height) {
  Prefetch& p = prefetch();
  {
    std::lock_guard lock(p.mutex);
    if (p.finished.count(name) != 0 || width <= 0 || height <= 0) return;
    p.fits[name] = {width, height};
  }
  prefetchPictures({name});
}

void expectPrefetchedSize(const std::string& name, int width, int height) {
  Prefetch& p = prefetch();
  std::lock_guard lock(p.mutex);
  p.expected[name] = {width, height};
}

void prefetchPictures(const std::vector<std::string>& names) {
  if constexpr (kBrowser) {
    // One thread: each picture is decoded when it is first drawn.
    static const bool said = (Log::info("pictures: no decoding ahead in the browser"), true);
    (void)said;
    return;
  }
  Prefetch& p = prefetch();
  std::lock_guard lock(p.mutex);
  for (const std::string& name : names) {
    if (p.finished.count(name) != 0) continue;
    p.finished[name] = false;
    p.queue.push_back(name);
  }
  if (p.queue.empty() || p.running) return;
  // The last worker has ended (it said so under this lock): joining it does not wait.
  if (p.worker.joinable()) p.worker.join();
  p.running = true;
  p.worker = std::thread([&p] { p.run(); });
}

std::unique_ptr<Image> takePrefetched(std::string_view name) {
  Prefetch& p = prefetch();
  std::unique_lock lock(p.mutex);
  if (p.finished.find(name) == p.finished.end()) return nullptr;
  p.done.wait(lock, [&] {
    const auto asked = p.finished.find(name);
    return p.stop || asked == p.finished.end() || asked->second;
  });
  auto it = p.pictures.find(name);
  if (it == p.pictures.end()) return nullptr;
  std::unique_ptr<Image> image = std::move(it->second);
  p.pictures.erase(it);
  if (const auto e = p.expected.find(name);
      image && e != p.expected.end() &&
      (image->width != e->second.first || image->height != e->second.second)) {
    Log::debug("prefetch: ", name, " was decoded at ", image->width, " x ", image->height,
               ", not at the ", e->second.first, " x ", e->second.second, " it is drawn at");
    return nullptr;
  }
  return image;
}

bool prefetchAsked(std::string_view name) {
  Prefetch& p = prefetch();
  std::lock_guard lock(p.mutex);
  return p.finished.find(name) != p.finished.end();
}

void endPrefetch() {
  prefetch().end();
}

}  // namespace scene
