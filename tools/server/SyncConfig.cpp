/*
 * Turns a small JSON file into a checked SyncConfig, or into an error text and no config at all.
 * loadSyncConfig reads the bytes and hands them to parseSyncConfig, which matches each member
 * against tables that pair a JSON name with a field of the struct. Members left out keep the
 * struct's defaults, and limits on values are tested once the whole object has been read.
 */
#include "SyncConfig.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace orbserver {
namespace {

constexpr std::size_t kMaxConfigBytes = 64 * 1024;

// Takes JSON integers only: 3.0 counts as floating point in the library and is refused. The value
// is read as 64 bits first, so 3000000000 is seen to be out of range instead of being cut to 32
// bits. `out` is untouched on failure.
bool readInt(const nlohmann::json& value, std::int32_t& out) {
  if (!value.is_number_integer()) return false;
  const auto v = value.get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// Icon and app names end up in file names and store addresses on the device: plain names only.
bool plainName(const std::string& text) {
  if (text.size() > 128) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  // Both consist of allowed characters but mean a directory in a path. An empty name passes, so a
  // config may spell out the default.
  return text != "." && text != "..";
}

bool plainAscii(const std::string& text) {
  if (text.size() > 128) return false;
  for (char c : text) {
    // Works whether char is signed or not: bytes from 0x80 up are either negative, and caught by
    // the first test, or caught by the second.
    if (c <= ' ' || c >= 0x7f) return false;
  }
  return true;
}

}  // namespace

std::optional<SyncConfig> parseSyncConfig(std::string_view text, std::string& error) {
  if (text.size() > kMaxConfigBytes) {
    error = "config file larger than 64 KiB";
    return std::nullopt;
  }
  // With exceptions turned off, a syntax error gives a discarded value, which the next test
  // catches.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "config file is not a JSON object";
    return std::nullopt;
  }
  SyncConfig config;
  struct IntMember {
    const char* name;
    std::int32_t SyncConfig::*field;
  };
  // The name and the pointer to member must stay paired; a new integer setting needs a line here,
  // or its name is refused as unknown.
  static const IntMember ints[] = {
      {"CongfigVersion", &SyncConfig::CongfigVersion},
      {"updateVer", &SyncConfig::updateVer},
      {"Submit_Cha", &SyncConfig::Submit_Cha},
      {"InAdShow", &SyncConfig::InAdShow},
      {"TuiRate", &SyncConfig::TuiRate},
      {"IAd_Show", &SyncConfig::IAd_Show},
      {"activationGems", &SyncConfig::activationGems},
  };
  struct StringMember {
    const char* name;
    std::string SyncConfig::*field;
    bool plain;  // a file or app name; otherwise any printable ASCII without spaces
  };
  static const StringMember strings[] = {
      {"TuiIcon", &SyncConfig::TuiIcon, true},
      {"TuiAppId", &SyncConfig::TuiAppId, true},
      {"IAd_Unit", &SyncConfig::IAd_Unit, false},
      {"FlowTuiIcon", &SyncConfig::FlowTuiIcon, true},
      {"FlowTuiAppleId", &SyncConfig::FlowTuiAppleId, true},
      {"iosid", &SyncConfig::iosid, true},
  };
  for (const auto& [key, value] : doc.items()) {
    bool known = false;
    for (const IntMember& m : ints) {
      if (key != m.name) continue;
      known = true;
      if (!readInt(value, config.*m.field)) {
        error = "config member \"" + key + "\" is not a 32-bit integer";
        return std::nullopt;
      }
    }
    for (const StringMember& m : strings) {
      if (key != m.name) continue;
      known = true;
      if (!value.is_string() ||
          !(m.plain ? plainName(value.get<std::string>()) : plainAscii(value.get<std::string>()))) {
        error = "config member \"" + key + "\" is not a string of at most 128 " +
                (m.plain ? "letters, digits, '-', '_' and '.'" : "printable characters");
        return std::nullopt;
      }
      config.*m.field = value.get<std::string>();
    }
    if (key == "appIds") {
      known = true;
      if (!value.is_array()) {
        error = "config member \"appIds\" is not an array";
        return std::nullopt;
      }
      for (const auto& id : value) {
        std::int32_t v = 0;
        if (!readInt(id, v) || v < 0) {
          error = "config member \"appIds\" holds something other than a non-negative integer";
          return std::nullopt;
        }
        config.appIds.push_back(v);
      }
    }
    if (!known) {
      error = "unknown config member \"" + key + "\"";
      return std::nullopt;
    }
  }
  // Runs after the loop because the limits apply to finished fields, whatever order the members
  // came in.
  if (config.CongfigVersion < 0 || config.activationGems < 0 || config.TuiRate < 0 ||
      config.TuiRate > 10) {
    error = "CongfigVersion and activationGems must not be negative, TuiRate must lie in 0..10";
    return std::nullopt;
  }
  return config;
}

std::optional<SyncConfig> loadSyncConfig(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open config file " + file.string();
    return std::nullopt;
  }
  std::string text;
  // One byte over the limit is enough to tell: a file of 65536 bytes passes, while a longer one
  // fills all 65537 and parseSyncConfig refuses it. A shorter file ends the read early, so gcount,
  // not the stream state, gives the length.
  text.resize(kMaxConfigBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  auto config = parseSyncConfig(text, error);
  if (!config) error = file.string() + ": " + error;
  return config;
}

}  // namespace orbserver
