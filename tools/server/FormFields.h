#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orbserver {

// Fields of one URL-encoded form body, by name.
using FormFields = std::map<std::string, std::string, std::less<>>;

inline constexpr std::size_t kMaxFormFields = 32;
inline constexpr std::size_t kMaxFieldNameBytes = 64;

// Parses "a=1&b=x+y" ('+' is a space, %XX an escaped byte). Refuses bad escapes, empty or
// over-long names, a repeated name and more than kMaxFormFields fields; `error` then says why.
// An empty body is an empty form.
std::optional<FormFields> parseForm(std::string_view body, std::string& error);

// Field rules. Each returns an empty string when the value is acceptable, otherwise the reason.
std::string checkAppId(std::string_view value);
std::string checkPhoneType(std::string_view value);
std::string checkInt32(std::string_view value);  // a signed 32-bit decimal
std::string checkPhoneId(std::string_view value);
std::string checkCount(std::string_view value);  // a non-negative 32-bit decimal
std::string checkLevelString(std::string_view value);
std::string checkRatio(std::string_view value);
std::string checkFreeText(std::string_view value, std::size_t maxBytes);

// Strict decimal conversions: digits only (and one leading '-' for the signed form), no
// spaces, the value must fit.
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<std::int32_t> parseCount(std::string_view text);

// The largest level list, in levels: a level string of more pieces is refused. The game takes
// no list of more levels, so whatever it uploads fits (tools/server/README.md states it).
inline constexpr std::size_t kMaxLevels = 1000;
inline constexpr std::size_t kMinLevelPieces = 6;

}  // namespace orbserver
