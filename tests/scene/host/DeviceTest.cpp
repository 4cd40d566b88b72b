#include <gtest/gtest.h>

#include "scene/host/Device.h"
#include "scene/storage/Files.h"
#include "support/ServiceTestSupport.h"

using services_test::TempDir;

namespace {

bool isHexId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DeviceTest, IdentifierIsMadeOnceAndKept) {
  TempDir dir;
  const std::string data = dir.file("data");
  std::string id = scene::deviceUniqueId(data);
  EXPECT_TRUE(isHexId(id)) << id;
  EXPECT_EQ(scene::deviceUniqueId(data), id);
  EXPECT_EQ(scene::readText(data + "/device-id"), id + "\n");

  TempDir other;
  EXPECT_NE(scene::deviceUniqueId(other.path()), id);
}

TEST(DeviceTest, DamagedIdentifierFileIsReplaced) {
  TempDir dir;
  for (const char* content :
       {"", "short", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef0"}) {
    ASSERT_TRUE(scene::writeText(dir.file("device-id"), content));
    services_test::LogCapture log;
    std::string id = scene::deviceUniqueId(dir.path());
    EXPECT_TRUE(isHexId(id)) << content;
    EXPECT_TRUE(log.contains(scene::LogLevel::Warning, "does not hold an identifier"));
    EXPECT_EQ(scene::deviceUniqueId(dir.path()), id);
  }
}

TEST(DeviceTest, PlatformIsDesktopHere) {
  EXPECT_EQ(scene::platformKind(), scene::PlatformKind::Desktop);
}

TEST(DeviceTest, LocalTimeComesFromTheInstalledProvider) {
  scene::LocalDateTime fixed{2024, 2, 29, 23, 59, 58, 4};
  scene::setLocalDateTimeProvider([&] { return fixed; });
  auto now = scene::localDateTime();
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.day, 29);
  EXPECT_EQ(now.second, 58);
  fixed.minute = 0;
  EXPECT_EQ(scene::localDateTime().minute, 0);

  scene::setLocalDateTimeProvider({});
  auto real = scene::localDateTime();
  EXPECT_GE(real.year, 2024);
  EXPECT_TRUE(real.month >= 1 && real.month <= 12);
  EXPECT_TRUE(real.day >= 1 && real.day <= 31);
  EXPECT_TRUE(real.dayOfWeek >= 0 && real.dayOfWeek <= 6);
}

}  // namespace
