#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "HttpReply.h"
#include "ProgressStore.h"
#include "SyncConfig.h"

namespace orbserver {

// Error codes of a configuration reply with state "error".
inline constexpr int kErrorUnknownApp = 2;

// The modes whose best scores the game uploads ("synctype=modescore", field "mode").
inline constexpr std::int32_t kModeTimed = 1;
inline constexpr std::int32_t kModeEndless = 2;

inline constexpr std::size_t kMaxSyncBodyBytes = 64 * 1024;

// How the log names a device: a short keyed hash of its id ("d:" and 12 hex digits), the
// same for one id while the process runs; the id itself is never logged.
std::string deviceTag(std::string_view phoneId);

// The sync service: URL-encoded form posts to "/", JSON replies. Four request kinds, told
// apart by "synctype" and by whether the progress fields are present: the configuration
// request, the progress request, the progress upload and the mode best upload.
class SyncService {
 public:
  SyncService(SyncConfig config, ProgressStore& store, std::filesystem::path contentRoot)
      : config_(std::move(config)), store_(store), contentRoot_(std::move(contentRoot)) {}

  HttpReply handle(std::string_view method, std::string_view target, std::string_view contentType,
                   std::string_view body);
  // Whether answering this body reads or writes the store (progress requests and uploads,
  // mode best uploads).
  static bool usesStore(std::string_view body);

 private:
  HttpReply configuration(std::int32_t appId, std::int32_t ver);
  HttpReply progressRequest(std::int32_t appId, const std::string& phoneId);
  HttpReply progressUpload(std::int32_t appId, const std::string& phoneId, std::int32_t gems,
                           std::int32_t score, const std::string& stars, const std::string& scores);
  HttpReply modeScoreUpload(std::int32_t appId, const std::string& phoneId, std::int32_t mode,
                            std::int32_t score);
  bool appServed(std::int32_t appId) const;

  SyncConfig config_;
  ProgressStore& store_;
  std::filesystem::path contentRoot_;
};

}  // namespace orbserver
