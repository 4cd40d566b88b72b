#include "scene/PicturePrefetch.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "scene/Files.h"
#include "scene/Log.h"

namespace scene {

namespace {

struct Prefetch {
  std::mutex mutex;
  std::condition_variable done;
  std::deque<std::string> queue;
  // Asked for: null while waiting or decoding, then the picture (null again if unreadable).
  std::map<std::string, std::unique_ptr<Image>, std::less<>> pictures;
  std::map<std::string, bool, std::less<>> finished;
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
      std::unique_ptr<Image> image;
      if (const auto path = resourcePath(name))
        if (auto decoded = loadPngFile(*path)) image = std::make_unique<Image>(std::move(*decoded));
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

void prefetchPictures(const std::vector<std::string>& names) {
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
  return image;
}

void endPrefetch() {
  prefetch().end();
}

}  // namespace scene
