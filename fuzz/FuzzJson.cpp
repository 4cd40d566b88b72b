// Level lists and sync replies arrive as JSON from the network.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/GameConfig.h"
#include "levels/LevelCatalog.h"
#include "scene/formats/Json.h"
#include "scene/system/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    scene::Log::setSink([](scene::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const scene::JsonParseResult r = scene::parseJson(text, 64 * 1024);
  (void)r;
  // A fresh catalogue each time, or the accepted lists pile up over the run.
  GameConfig::levelList = {};
  LevelCatalog::AnalysisJson(text, false);
  return 0;
}
