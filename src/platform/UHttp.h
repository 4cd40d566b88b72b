#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scene/core/Component.h"
#include "scene/core/Events.h"
#include "scene/core/Routine.h"
#include "scene/render/Image.h"
#include "scene/web/Web.h"

namespace scene {
class World;
}

namespace platform {

// One web client per world, polled by a frame hook in the world's host phase. Made on first use;
// it goes with the world. Every web user of the game (loaders, sync requests) shares it.
scene::WebClient& webClient(scene::World& world);
// Replaces that client with one of these limits (tests use short time-outs and small caps).
// Requests still under way on the old client end with an error.
void setWebLimits(scene::World& world, const scene::WebLimits& limits);

}  // namespace platform

// Loads one text file or one image for its owner and reports by event: built-in resources, the
// game's cache folder, or the web (whose downloads are cached). One loader serves one read.
//
// Names that come from outside (the level list, the sync service) only ever become a path as a
// plain file name directly inside the cache folder; any other name ends the read with the error
// event and touches no file. A name holding a web address is fetched as that address and cached
// under its last part.
class UHttp : public scene::Component, public scene::EventDispatcher {
 public:
  static inline const std::string EVENT_HTTP_LOCDCOMPLTE = "http_locd_comleted";
  static inline const std::string EVENT_HTTP_ERROR = "http_locd_error";
  static constexpr int image = 1;
  static constexpr int json = 2;

  // The image of the last successful image read; null otherwise.
  std::shared_ptr<scene::Image> texture;

  // Why a text read ended with the error event: the transfer failed (no network, an HTTP
  // error, a cut download), the server's reply arrived whole but is not what was asked for (a
  // garbled or foreign file), or the game's own side (a refused name, an unreadable cache or
  // built-in file).
  enum class Failure { None, Transfer, BadReply, Local };
  Failure failure = Failure::None;

  // Set by an owner that knows what its download must hold. A downloaded text it refuses (a
  // captive portal's page, a truncated or foreign file) ends the read with the error event and
  // is not cached, so it cannot replace a good copy. Unset, every downloaded text is taken.
  std::function<bool(std::string_view)> AcceptsText;

  // Starts the one read. The outcome is one event, later, except for built-in reads, which
  // report at once.
  void Read(const std::string& FileName, int Type, bool check, bool isResources,
            const std::optional<std::string>& Path = std::nullopt);
  std::shared_ptr<scene::Image> GetTexture() const { return texture; }
  // Drops the image and destroys the loader's object; a read under way ends with it.
  void Dispose();

  // The persistent data folder; the cache folder is inside it. Set by the host at start-up.
  static void SetDataFolder(std::string path);
  // The data folder a fresh run starts with.
  static void ResetForTests();
  // A loader made from its template under parent; null when the template is missing or carries
  // no loader (logged under `who`, nothing left behind).
  static UHttp* FromTemplate(scene::World& world, const std::string& link, scene::Node& parent,
                             std::string_view who);
  static const std::string& DataFolder();

  // Whether the cached file exists; creates the cache folder when it is missing. A name that is
  // not a plain file name is never found.
  static bool CheckLocalFile(const std::string& fileName);
  // The cache folder, ending in "/".
  static std::string GetLocalDataPath();
  // Type 2: the part after the last "/"; type 1: the part before the last "."; else no name.
  static std::optional<std::string> GetFileName(const std::string& Name, int Type);
  // Both write atomically and refuse a name that is not a plain file name (false, logged).
  static bool SaveImageToLocal(const std::string& fileName, std::span<const std::uint8_t> pngData);
  static bool SaveTxtToLocal(const std::string& fileName, const std::string& txt);

  void ReadResourcesImage(const std::string& Url);
  void ReadResourcesJSON(const std::string& Url);

  scene::Routine ReadLocalImage(std::string fileName);
  scene::Routine ReadWebImage(std::optional<std::string> Path, std::string FileName);
  scene::Routine GetLocalTxt(std::string fileName);
  scene::Routine GetWebTxt(std::optional<std::string> Path, std::string FileName);

  // The web address of a read (see Read).
  static std::string WebAddress(const std::optional<std::string>& Path, const std::string& FileName,
                                int Type);
  // The cache name a read of FileName may use: the name itself when plain, the plain last part
  // of a web address, otherwise none.
  static std::optional<std::string> CacheName(const std::string& FileName);

 private:
  void startRoutine(scene::Routine routine);
  scene::Routine FailLater(std::string why);
  void complete();
  void completeText(std::string text);
  void fail(Failure why = Failure::Local);
  std::shared_ptr<scene::WebRequest> request_;
};
