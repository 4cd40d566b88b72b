#include "platform/UHttp.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <future>
#include <utility>
#include <vector>

#include "data/GameData.h"
#include "display/Events.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/render/ImageDecode.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"

namespace platform {

namespace {

// The weak pointer keeps this table from holding a client alive after its world has dropped the
// hook.
struct ClientSlot {
  // Only compared by address, never dereferenced, because the world may already be gone.
  scene::World* world = nullptr;
  std::weak_ptr<scene::WebClient> client;
  int hook = 0;
};

// The hook owns the client, so a slot whose client has expired belongs to a world that is gone
// (its address may already be reused by a new world).
std::vector<ClientSlot>& slots() {
  static std::vector<ClientSlot> all;
  return all;
}

// Expired slots are purged before addresses are compared, or a new world at a reused address would
// match a dead entry. The result points into the vector, so it must not be kept across anything
// that adds or erases slots.
ClientSlot* liveSlot(scene::World& world) {
  auto& all = slots();
  std::erase_if(all, [](const ClientSlot& s) { return s.client.expired(); });
  for (auto& slot : all)
    if (slot.world == &world) return &slot;
  return nullptr;
}

scene::WebClient& install(scene::World& world, const scene::WebLimits& limits) {
  auto client = std::make_shared<scene::WebClient>(limits);
  // Idle while nothing is in flight: a still screen need not poll.
  int hook = world.addFrameHook([client] { client->poll(); },
                                [client] { return client->pendingCount() > 0; });
  slots().push_back({&world, client, hook});
  // The reference outlives the local shared pointer because the lambdas of the hook hold their own
  // copies; it is good until the hook is removed.
  return *client;
}

}  // namespace

scene::WebClient& webClient(scene::World& world) {
  if (ClientSlot* slot = liveSlot(world)) {
    if (auto client = slot->client.lock()) return *client;
  }
  return install(world, scene::WebLimits{});
}

void setWebLimits(scene::World& world, const scene::WebLimits& limits) {
  if (ClientSlot* slot = liveSlot(world)) {
    // The hook id is read from the slot, so this has to come before the erase.
    world.removeFrameHook(slot->hook);
    // Erased by world rather than left to expire: if something still held the old client, liveSlot
    // would go on finding it ahead of the new one.
    std::erase_if(slots(), [&](const ClientSlot& s) { return s.world == &world; });
  }
  install(world, limits);
}

}  // namespace platform

namespace {

std::string& dataFolderSlot() {
  static std::string path = scene::DataFolder::defaultPath();
  return path;
}

bool holdsWebAddress(std::string_view name) {
  return name.find("http") != std::string_view::npos;
}

// A file:// address of an absolute path; everything but unreserved characters and '/' is
// percent-encoded so that '#', '?', '%' or spaces in the data folder survive.
std::string fileAddress(const std::string& path) {
  // The error code overload does not throw for a path that cannot be made absolute; the path is
  // then encoded as given.
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(path, ec).string();
  if (ec) absolute = path;
  static const char* const kHex = "0123456789ABCDEF";
  std::string out = "file://";
  for (char c : absolute) {
    // isalnum is undefined for negative values, and a negative char would also index outside kHex
    // below.
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // One escape per byte: a space is 0x20, so the high half gives '2' and the low half '0',
      // making %20. A two-byte UTF-8 letter becomes two escapes.
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    }
  }
  return out;
}

// Waits until the request is done. The request must outlive the wait (it is a local of the
// waiting routine).
scene::WaitUntil finished(const scene::WebRequest& request) {
  const scene::WebRequest* pending = &request;
  return scene::WaitUntil{[pending] { return pending->done(); }};
}

// Downloaded pictures are promotion icons, drawn at about a fifth of the screen's width: they
// are kept, and cached, at most this many pixels a side (room for a window at four times the
// game's screen). A larger one is shrunk as it is read, never held at its own size.
constexpr int kDownloadedPictureSide = 512;

struct Decoded {
  std::optional<scene::Image> picture;
  bool shrunk = false;  // it was larger than it is kept
};

// The picture of a request that arrived whole, decoded on a thread of its own so that a huge
// one does not stop the frames; none when it failed or is no picture we read. In lockstep (a
// replay, a recording, tests) it is decoded when asked for, so frames do not depend on how fast
// the machine is.
std::future<Decoded> decodeLater(const scene::WebRequest& request, bool lockstep) {
  std::vector<std::uint8_t> bytes;
  if (request.ok() && request.progress() >= 1.0f) bytes = request.bytes();
  return std::async(
      // The browser has one thread: there too it is decoded when asked for.
      lockstep || scene::kBrowser ? std::launch::deferred : std::launch::async,
      [bytes = std::move(bytes)] {
        Decoded d;
        if (bytes.empty()) return d;
        bool shrunk = false;
        d.picture =
            scene::decodeImageToFit(bytes, kDownloadedPictureSide, kDownloadedPictureSide, &shrunk);
        d.shrunk = shrunk;
        return d;
      });
}

// Waits until the decoding is done (a deferred one is done when asked).
scene::WaitUntil decoded(const std::future<Decoded>& job) {
  const std::future<Decoded>* pending = &job;
  return scene::WaitUntil{[pending] {
    return pending->wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
  }};
}

// Built-in resources are files; a resource is named without its extension.
std::optional<std::string> findResource(const std::string& stem,
                                        std::initializer_list<const char*> extensions) {
  if (!scene::isResourceName(stem)) {
    scene::Log::warn("UHttp: refused resource name \"", stem, "\"");
    return std::nullopt;
  }
  // The order of the list is the priority, and the first file that exists wins. Both callers end
  // with an empty extension, which tries the bare stem last.
  for (const char* ext : extensions) {
    auto path = scene::resourcePath(stem + ext);
    if (path && scene::fileExists(*path)) return path;
  }
  return std::nullopt;
}

// A cache write takes milliseconds; a temporary this old was left by a game that was killed.
constexpr std::chrono::minutes kStaleTemporaryAge{10};

}  // namespace

void UHttp::SetDataFolder(std::string path) {
  dataFolderSlot() = scene::DataFolder(std::move(path)).path();
  // The sweep works out its folder from the slot, so the new path must be stored first.
  scene::sweepStaleTemporaries(GetLocalDataPath(), kStaleTemporaryAge);
}

void UHttp::ResetForTests() {
  dataFolderSlot() = scene::DataFolder::defaultPath();
}

const std::string& UHttp::DataFolder() {
  return dataFolderSlot();
}

std::string UHttp::GetLocalDataPath() {
  return scene::DataFolder(dataFolderSlot()).cacheFolder();
}

bool UHttp::CheckLocalFile(const std::string& fileName) {
  const std::string folder = GetLocalDataPath();
  if (!scene::folderExists(folder)) {
    if (!scene::createFolder(folder)) scene::Log::warn("UHttp: cannot create ", folder);
    // A folder that was missing until now holds no files, so the answer is no whether or not it
    // could be created.
    return false;
  }
  // A web address is never a cached file; it is fetched.
  if (!scene::isPlainFileName(fileName)) return false;
  auto path = scene::DataFolder(dataFolderSlot()).cachePath(fileName);
  return path && scene::fileExists(*path);
}

// Type here selects a part of the name and has nothing to do with image and json, although the
// values coincide. With type 2 "a/b.txt" gives "b.txt" and "a/" gives an empty string; with type 1
// "gem.v2.png" gives "gem.v2". Types 1 and 2 always return a value, which is why callers
// dereference the result unchecked.
std::optional<std::string> UHttp::GetFileName(const std::string& Name, int Type) {
  if (Type == 2) {
    std::size_t slash = Name.rfind('/');
    return slash == std::string::npos ? Name : Name.substr(slash + 1);
  }
  if (Type == 1) {
    std::size_t dot = Name.rfind('.');
    return dot == std::string::npos ? Name : Name.substr(0, dot);
  }
  return std::nullopt;
}

std::optional<std::string> UHttp::CacheName(const std::string& FileName) {
  if (scene::isPlainFileName(FileName)) return FileName;
  if (holdsWebAddress(FileName)) {
    std::string last = *GetFileName(FileName, 2);
    if (scene::isPlainFileName(last)) return last;
  }
  return std::nullopt;
}

std::string UHttp::WebAddress(const std::optional<std::string>& Path, const std::string& FileName,
                              int Type) {
  // An explicit Path comes before the other rules and is joined without a separator, so it must
  // bring its own final "/".
  if (Path) return *Path + FileName;
  if (holdsWebAddress(FileName)) return FileName;
  if (Type == image) return GameData::ImageServiceHost + GameData::ImagesFilePath + FileName;
  return GameData::TxtServiceHost + GameData::ConfigFilePath + FileName;
}

bool UHttp::SaveImageToLocal(const std::string& fileName, std::span<const std::uint8_t> pngData) {
  const scene::DataFolder data(dataFolderSlot());
  auto path = data.cachePath(fileName);
  // Tested before the folder is created, so a refused name leaves nothing on disk.
  if (!path) return false;
  if (!scene::createFolder(data.cacheFolder())) {
    scene::Log::warn("UHttp: cannot create ", data.cacheFolder());
    return false;
  }
  if (!scene::writeAllBytes(*path, pngData)) {
    scene::Log::warn("UHttp: cannot write ", *path);
    return false;
  }
  return true;
}

bool UHttp::SaveTxtToLocal(const std::string& fileName, const std::string& txt) {
  const scene::DataFolder data(dataFolderSlot());
  auto path = data.cachePath(fileName);
  if (!path) return false;
  if (!scene::createFolder(data.cacheFolder())) {
    scene::Log::warn("UHttp: cannot create ", data.cacheFolder());
    return false;
  }
  // Written to a temporary file and renamed over the old one, so there is never half a file.
  if (!scene::writeText(*path, txt + "\n")) {
    // The added newline is only in the file: a text read back from the cache ends with one more
    // than the text its download reported.
    scene::Log::warn("UHttp: cannot write ", *path);
    return false;
  }
  return true;
}

void UHttp::Read(const std::string& FileName, int Type, bool check, bool isResources,
                 const std::optional<std::string>& Path) {
  // Built-in reads ignore check and Path, and report before Read returns, so listeners must be
  // added beforehand.
  if (isResources) {
    if (Type == image) {
      ReadResourcesImage(FileName);
    } else if (Type == json) {
      ReadResourcesJSON(FileName);
    }
    return;
  }
  // This return and the next one start nothing and send no event; an owner must not wait for one
  // after such a call.
  if (Type != image && Type != json) return;
  // An image is only ever read with the cache check.
  if (!check && Type == image) return;

  if (!CacheName(FileName)) {
    // The error is delayed by a frame so that it does not reach the owner while it is still inside
    // Read.
    startRoutine(FailLater("refused file name \"" + FileName + "\""));
    return;
  }
  if (check) {
    const bool cached = CheckLocalFile(FileName);
    if (Type == image) {
      startRoutine(cached ? ReadLocalImage(FileName) : ReadWebImage(Path, FileName));
    } else {
      startRoutine(cached ? GetLocalTxt(FileName) : GetWebTxt(Path, FileName));
    }
    return;
  }
  // Without the check, Path alone decides between web and cache, and there is no fallback: a text
  // that is not in the cache ends with the error event.
  startRoutine(Path ? GetWebTxt(Path, FileName) : GetLocalTxt(FileName));
}

void UHttp::ReadResourcesImage(const std::string& Url) {
  // Cleared first, so that a failed read leaves null and not the previous image.
  texture.reset();
  if (auto path = findResource(*GetFileName(Url, 1), {".png", ""})) {
    if (auto picture = scene::loadPngFile(*path)) {
      texture = std::make_shared<scene::Image>(std::move(*picture));
    } else {
      scene::Log::warn("UHttp: built-in image ", *path, " does not decode");
    }
  } else {
    scene::Log::warn("UHttp: no built-in image \"", Url, "\"");
  }
  // Sent on every path, unlike for texts: when no image was found or decoded, the listener sees a
  // completion with a null texture and has to test for it.
  complete();
}

void UHttp::ReadResourcesJSON(const std::string& Url) {
  auto path = findResource(*GetFileName(Url, 1), {".txt", ".json", ".xml", ""});
  std::optional<std::string> text = path ? scene::readText(*path) : std::nullopt;
  if (!text) {
    scene::Log::warn("UHttp: no built-in text \"", Url, "\"");
    fail();
    return;
  }
  completeText(std::move(*text));
}

scene::Routine UHttp::ReadLocalImage(std::string fileName) {
  const scene::DataFolder data(dataFolderSlot());
  scene::createFolder(data.cacheFolder());
  auto path = data.cachePath(fileName);
  if (!path) {
    fail();
    co_return;
  }
  auto request = platform::webClient(world()).get(fileAddress(*path), scene::AllowFile::Yes);
  request_ = request;
  scene::WaitUntil arrived = finished(*request);
  co_await arrived;
  request_.reset();
  std::future<Decoded> job = decodeLater(*request, platform::webClient(world()).limits().lockstep);
  scene::WaitUntil ready = decoded(job);
  co_await ready;
  Decoded d = job.get();
  if (!d.picture) {
    scene::Log::warn("UHttp: cached image ", fileName,
                     " unreadable: ", request->ok() ? "not a PNG" : request->error());
    fail();
    co_return;
  }
  // Cached before pictures were kept at their drawn size: the smaller copy from now on.
  if (d.shrunk) {
    const std::vector<std::uint8_t> png = scene::encodePng(*d.picture);
    if (png.empty() || !SaveImageToLocal(fileName, png))
      scene::Log::warn("UHttp: cached image ", fileName, " not replaced by its smaller copy");
  }
  texture = std::make_shared<scene::Image>(std::move(*d.picture));
  complete();
}

scene::Routine UHttp::ReadWebImage(std::optional<std::string> Path, std::string FileName) {
  std::optional<std::string> cacheName = CacheName(FileName);
  if (!cacheName) {
    fail();
    co_return;
  }
  const std::string address = WebAddress(Path, FileName, image);
  auto request = platform::webClient(world()).get(address);
  request_ = request;
  scene::WaitUntil arrived = finished(*request);
  co_await arrived;
  request_.reset();
  std::future<Decoded> job = decodeLater(*request, platform::webClient(world()).limits().lockstep);
  scene::WaitUntil ready = decoded(job);
  co_await ready;
  std::optional<scene::Image> picture = job.get().picture;
  if (!picture) {
    scene::Log::warn(
        "UHttp: image ", address, " failed: ",
        request->ok() ? "not a PNG, JPEG, GIF, BMP or WebP picture" : request->error());
    fail();
    co_return;
  }
  // Re-encoded, so the cache always holds a clean PNG of what was decoded, at the size kept.
  std::vector<std::uint8_t> png = scene::encodePng(*picture);
  if (png.empty() || !SaveImageToLocal(*cacheName, png)) {
    scene::Log::warn("UHttp: image ", address, " not cached");
  }
  texture = std::make_shared<scene::Image>(std::move(*picture));
  complete();
}

scene::Routine UHttp::GetLocalTxt(std::string fileName) {
  const scene::DataFolder data(dataFolderSlot());
  scene::createFolder(data.cacheFolder());
  auto path = data.cachePath(fileName);
  if (!path) {
    fail();
    co_return;
  }
  auto request = platform::webClient(world()).get(fileAddress(*path), scene::AllowFile::Yes);
  request_ = request;
  scene::WaitUntil arrived = finished(*request);
  co_await arrived;
  request_.reset();
  if (!request->ok() || request->progress() < 1.0f) {
    scene::Log::warn("UHttp: cached text ", fileName, " unreadable: ", request->error());
    fail();
    co_return;
  }
  // A cached text is not put to AcceptsText; that test is made once, before a download is saved.
  completeText(request->text());
}

scene::Routine UHttp::GetWebTxt(std::optional<std::string> Path, std::string FileName) {
  const std::string address = WebAddress(Path, FileName, json);
  const std::string cacheName = *GetFileName(address, 2);
  if (!scene::isPlainFileName(cacheName)) {
    scene::Log::warn("UHttp: refused cache name of ", address);
    fail();
    co_return;
  }
  auto request = platform::webClient(world()).get(address);
  request_ = request;
  scene::WaitUntil arrived = finished(*request);
  co_await arrived;
  request_.reset();
  if (!request->ok() || request->progress() < 1.0f) {
    scene::Log::warn("UHttp: text ", address, " failed: ", request->error());
    fail(Failure::Transfer);
    co_return;
  }
  std::string text = request->text();
  if (AcceptsText && !AcceptsText(text)) {
    scene::Log::warn("UHttp: text ", address, " is not what was asked for, not cached");
    fail(Failure::BadReply);
    co_return;
  }
  if (!SaveTxtToLocal(cacheName, text)) scene::Log::warn("UHttp: text ", address, " not cached");
  completeText(std::move(text));
}

// Drops only this loader's share of the image; an owner that took the pointer keeps the picture.
// Destroying the node comes last because the component goes with it.
void UHttp::Dispose() {
  texture.reset();
  request_.reset();
  world().routines().stopAll(*this);
  removeAllEventListeners();
  node().destroy();
}

void UHttp::startRoutine(scene::Routine routine) {
  // Registered with this loader as owner, which is what lets stopAll in Dispose find it.
  world().routines().start(*this, std::move(routine));
}

scene::Routine UHttp::FailLater(std::string why) {
  scene::Log::warn("UHttp: ", why);
  co_await scene::NextFrame{};
  fail();
}

// The routines call this, completeText or fail as their last act. Code added after such a call
// would run when a listener may already have disposed of the loader.
void UHttp::complete() {
  dispatchEvent(EVENT_HTTP_LOCDCOMPLTE);
}

void UHttp::completeText(std::string text) {
  dispatchEvent(EVENT_HTTP_LOCDCOMPLTE, TxtEvent(std::move(text)));
}

void UHttp::fail(Failure why) {
  failure = why;
  dispatchEvent(EVENT_HTTP_ERROR);
}

UHttp* UHttp::FromTemplate(scene::World& world, const std::string& link, scene::Node& parent,
                           std::string_view who) {
  scene::Node* obj = link.empty() ? nullptr : world.instantiate(link, &parent);
  UHttp* http = obj ? obj->getComponent<UHttp>() : nullptr;
  if (!http) {
    scene::Log::warn(who, "==no loader===", link);
    if (obj) obj->destroy();
  }
  return http;
}
