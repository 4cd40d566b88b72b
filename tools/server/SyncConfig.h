#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbserver {

// What the configuration reply announces, and the few choices of the sync service itself.
// Member names follow the reply members they fill. The defaults switch everything off: no
// ads, no recommended app, no promotion icon.
struct SyncConfig {
  std::int32_t CongfigVersion = 0;  // 0: the "Version" of the content folder's level list
  std::int32_t updateVer = 1;       // a game holding another configuration version gets this one
  std::int32_t Submit_Cha = 1;
  std::int32_t InAdShow = 0;
  std::int32_t TuiRate = 0;
  std::string TuiIcon;
  std::string TuiAppId;
  std::int32_t IAd_Show = 0;
  std::string IAd_Unit;
  std::string FlowTuiIcon;
  std::string FlowTuiAppleId;
  std::string iosid;                 // sent only when not empty
  std::int32_t activationGems = 0;   // granted once, to a device on its first progress request
  std::vector<std::int32_t> appIds;  // empty: every app id is served
};

// Reads a config file (a JSON object with any of the members above). Unknown members,
// mistyped values and unsafe names are refused, so a typo never goes unnoticed.
std::optional<SyncConfig> loadSyncConfig(const std::filesystem::path& file, std::string& error);
std::optional<SyncConfig> parseSyncConfig(std::string_view text, std::string& error);

}  // namespace orbserver
