#pragma once

#include <optional>

namespace scene {

// GNOME's own "Animations" switch (org.gnome.desktop.interface enable-animations), read through
// GIO, which is loaded for this one read (libgio-2.0.so.0). Nothing when GIO or the schema is
// not there: the desktop then has no say. In the browser, the page's prefers-reduced-motion.
std::optional<bool> desktopAnimationsEnabled();

}  // namespace scene
