#include "scene/host/Device.h"

#include <ctime>
#include <random>

#include "scene/storage/Files.h"
#include "scene/system/Log.h"

namespace scene {

namespace {

std::function<LocalDateTime()>& dateTimeProvider() {
  static std::function<LocalDateTime()> provider;
  return provider;
}

std::function<LocalDateTime()>& utcProvider() {
  static std::function<LocalDateTime()> provider;
  return provider;
}

LocalDateTime systemDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    Log::warn("device: local time unavailable");
    return {};
  }
  return fromBrokenDownTime(local);
}

bool isDeviceId(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string randomDeviceId() {
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  for (int word = 0; word < 4; ++word) {
    auto bits = static_cast<std::uint32_t>(source());
    for (int nibble = 0; nibble < 8; ++nibble) {
      id.push_back(kHex[bits & 0xfu]);
      bits >>= 4;
    }
  }
  return id;
}

}  // namespace

LocalDateTime fromBrokenDownTime(const std::tm& t) {
  LocalDateTime out;
  out.year = t.tm_year + 1900;
  out.month = t.tm_mon + 1;
  out.day = t.tm_mday;
  out.hour = t.tm_hour;
  out.minute = t.tm_min;
  out.second = t.tm_sec;
  out.dayOfWeek = t.tm_wday;
  return out;
}

PlatformKind platformKind() {
#if defined(__ANDROID__)
  return PlatformKind::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE)
  return PlatformKind::IPhone;
#else
  return PlatformKind::Desktop;
#endif
}

LocalDateTime localDateTime() {
  const auto& provider = dateTimeProvider();
  return provider ? provider() : systemDateTime();
}

void setLocalDateTimeProvider(std::function<LocalDateTime()> provider) {
  dateTimeProvider() = std::move(provider);
}

LocalDateTime utcDateTime() {
  if (const auto& provider = utcProvider()) return provider();
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc) == nullptr) {
    Log::warn("device: UTC time unavailable");
    return {};
  }
  return fromBrokenDownTime(utc);
}

void setUtcDateTimeProvider(std::function<LocalDateTime()> provider) {
  utcProvider() = std::move(provider);
}

std::string deviceUniqueId(const std::string& dataFolder) {
  const std::string path = dataFolder + "/device-id";
  if (fileExists(path)) {
    auto text = readText(path, 256);
    if (text) {
      std::string id = *text;
      while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
      if (isDeviceId(id)) return id;
    }
    Log::warn("device: ", path, " does not hold an identifier, making a new one");
  }
  std::string id = randomDeviceId();
  if (!createFolder(dataFolder) || !writeText(path, id + "\n")) {
    Log::error("device: could not keep the identifier in ", path, "; it lasts for this run only");
  }
  return id;
}

}  // namespace scene
