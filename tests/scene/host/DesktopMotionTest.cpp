// The desktop's animations switch through GIO: with GNOME's interface schema installed and
// GSettings kept in memory (no desktop session), the switch reads as its default, on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "scene/host/DesktopMotion.h"

namespace {

TEST(DesktopMotion, ReadsGnomesAnimationsSwitchWhereTheSchemaIsInstalled) {
  const bool schema = std::filesystem::exists(
      "/usr/share/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml");
  const bool gio = std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libgio-2.0.so.0");
  if (!schema || !gio) GTEST_SKIP() << "no GIO or no GNOME interface schema here";
  // Before GIO's first use in this process: no session bus, no dconf.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  const std::optional<bool> on = scene::desktopAnimationsEnabled();
  ASSERT_TRUE(on.has_value());
  EXPECT_TRUE(*on);
  EXPECT_EQ(scene::desktopAnimationsEnabled(), on) << "a second read the same";
}

}  // namespace
