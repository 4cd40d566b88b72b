#include "scene/host/DesktopMotion.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "scene/system/LoadedLibrary.h"
#include "scene/system/Log.h"

namespace scene {

namespace {

// GIO's C interface, as far as this read needs it; the handles are opaque.
using SchemaSource = void;
using Schema = void;
using Settings = void;
using GetDefaultFn = SchemaSource* (*)();
using LookupFn = Schema* (*)(SchemaSource*, const char*, int);
using HasKeyFn = int (*)(Schema*, const char*);
using SchemaUnrefFn = void (*)(Schema*);
using NewFn = Settings* (*)(const char*);
using GetBooleanFn = int (*)(Settings*, const char*);
using UnrefFn = void (*)(void*);

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "enable-animations";

}  // namespace

std::optional<bool> desktopAnimationsEnabled() {
#ifdef __EMSCRIPTEN__
  // In a page the browser's own setting answers: the CSS media query prefers-reduced-motion.
  // (No "===" here: the preprocessor splits it into "== =".)
  const int reduce = EM_ASM_INT({
    if (typeof matchMedia != "function") return 0;
    return matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
  });
  return reduce == 0;
#endif
  static LoadedLibrary gio("libgio-2.0.so.0");
  GetDefaultFn getDefault = nullptr;
  LookupFn lookup = nullptr;
  HasKeyFn hasKey = nullptr;
  SchemaUnrefFn schemaUnref = nullptr;
  NewFn settingsNew = nullptr;
  GetBooleanFn getBoolean = nullptr;
  UnrefFn unref = nullptr;
  gio.bind(getDefault, "g_settings_schema_source_get_default");
  gio.bind(lookup, "g_settings_schema_source_lookup");
  gio.bind(hasKey, "g_settings_schema_has_key");
  gio.bind(schemaUnref, "g_settings_schema_unref");
  gio.bind(settingsNew, "g_settings_new");
  gio.bind(getBoolean, "g_settings_get_boolean");
  gio.bind(unref, "g_object_unref");
  if (!gio.complete()) {
    Log::info("motion: no desktop setting (", gio.error(), ")");
    return std::nullopt;
  }
  // g_settings_new aborts on a schema that is not installed: look it up first.
  SchemaSource* source = getDefault();
  Schema* schema = source ? lookup(source, kSchema, 1) : nullptr;
  if (!schema) {
    Log::info("motion: the desktop has no ", kSchema, " settings");
    return std::nullopt;
  }
  const bool known = hasKey(schema, kKey) != 0;
  schemaUnref(schema);
  if (!known) return std::nullopt;
  Settings* settings = settingsNew(kSchema);
  if (!settings) return std::nullopt;
  const bool on = getBoolean(settings, kKey) != 0;
  unref(settings);
  return on;
}

}  // namespace scene
