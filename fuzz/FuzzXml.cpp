// Level files can come from the content server.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scene/formats/Xml.h"
#include "scene/system/Log.h"

// Parses the input as XML and reads two integer attributes from each selected cell, then tries the
// whole text as an integer. Text that does not parse ends the run before either step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    scene::Log::setSink([](scene::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const scene::XmlDocument doc = scene::XmlDocument::parse(text);
  if (!doc.ok()) return 0;
  for (const scene::XmlNode& cl : doc.select("cells/cl")) {
    (void)cl.intAttribute("b");
    (void)cl.intAttribute("c");
  }
  (void)scene::parseXmlInt(text);
  return 0;
}
