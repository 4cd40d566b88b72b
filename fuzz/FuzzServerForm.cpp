// The reference sync service parses form posts from anyone who can reach it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FormFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)orbserver::parseForm(text, error);
  (void)orbserver::parseInt32(text);
  (void)orbserver::parseCount(text);
  return 0;
}
