#include "FormFields.h"

#include <limits>

namespace orbserver {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      // A literal plus sign therefore has to be sent as %2B.
      out.push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hexDigit(text[i + 1]);
      const int lo = hexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(static_cast<unsigned char>(hi * 16 + lo)));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool allDigits(std::string_view text) {
  // parseInt32() relies on this to refuse both an empty text and a lone "-".
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Well-formed UTF-8 without overlongs or surrogates.
bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    // The lead byte fixes the sequence length. Bytes 0x80..0xc1 and 0xf5..0xff match no branch and
    // are refused: they are continuation bytes, leads of overlong forms, or leads beyond U+10FFFF.
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xc2 && b <= 0xdf) {
      extra = 1;
      cp = b & 0x1fu;
    } else if (b >= 0xe0 && b <= 0xef) {
      extra = 2;
      cp = b & 0x0fu;
    } else if (b >= 0xf0 && b <= 0xf4) {
      extra = 3;
      cp = b & 0x07u;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xc0u) != 0x80u) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (c & 0x3fu);
    }
    // Catches what the lead byte alone cannot show: E0 80 80 decodes to 0, which is below 0x800
    // and so overlong.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::optional<FormFields> parseForm(std::string_view body, std::string& error) {
  FormFields fields;
  if (body.empty()) return fields;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) {
      if (end == body.size()) break;  // a trailing '&'
      continue;
    }
    // Splitting comes before decoding, so %26 and %3D inside a value stay data. Only the first '='
    // separates: "a=b=c" gives the value "b=c", and a pair without '=' gets an empty value.
    const std::size_t eq = pair.find('=');
    const std::string_view rawName = pair.substr(0, eq);
    const std::string_view rawValue =
        eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    auto name = decode(rawName);
    auto value = decode(rawValue);
    if (!name || !value) {
      error = "bad %-escape in the form";
      return std::nullopt;
    }
    // The length limit applies to the decoded name, so an escaped byte counts once and not three
    // times.
    if (name->empty() || name->size() > kMaxFieldNameBytes) {
      error = "empty or over-long field name";
      return std::nullopt;
    }
    if (fields.size() >= kMaxFormFields) {
      error = "too many fields";
      return std::nullopt;
    }
    // emplace() does not overwrite, so a name that is already present shows up as a failed
    // insertion, also when the two spellings differ only in their escapes.
    if (!fields.emplace(std::move(*name), std::move(*value)).second) {
      error = "field sent twice";
      return std::nullopt;
    }
    if (end == body.size()) break;
  }
  return fields;
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Ten digits cannot overflow the 64-bit sum below. Leading zeros count, so 00000000001 is
  // refused although its value is small.
  if (!allDigits(text) || text.size() > 10) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  // The sign is applied before the range test, so -2147483648 passes while 2147483648 does not.
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::optional<std::int32_t> parseCount(std::string_view text) {
  // Testing for digits first shuts out the sign: "-0" is refused here, though parseInt32() reads
  // it as 0.
  if (!allDigits(text)) return std::nullopt;
  return parseInt32(text);
}

std::string checkAppId(std::string_view value) {
  // Nine digits stay below 2147483647, so an accepted value also fits a signed 32-bit integer.
  if (!allDigits(value) || value.size() > 9) return "not a decimal of 1 to 9 digits";
  return {};
}

std::string checkPhoneType(std::string_view value) {
  if (value != "android" && value != "iphone") return "neither \"android\" nor \"iphone\"";
  return {};
}

std::string checkInt32(std::string_view value) {
  if (!parseInt32(value)) return "not a 32-bit decimal integer";
  return {};
}

std::string checkPhoneId(std::string_view value) {
  if (value.empty()) return "empty";
  if (value.size() > 64) return "longer than 64 characters";
  for (char c : value) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return "holds a character other than letters, digits, '-', '_' and '.'";
  }
  return {};
}

std::string checkCount(std::string_view value) {
  if (!parseCount(value)) return "not a non-negative 32-bit decimal integer";
  return {};
}

std::string checkLevelString(std::string_view value) {
  std::size_t pieces = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = value.find('|', start);
    if (end == std::string_view::npos) end = value.size();
    ++pieces;
    if (pieces > kMaxLevels) return "more than " + std::to_string(kMaxLevels) + " levels";
    if (!parseCount(value.substr(start, end - start)))
      return "level " + std::to_string(pieces) + " is not a non-negative 32-bit decimal integer";
    if (end == value.size()) break;
    start = end + 1;
  }
  if (pieces < kMinLevelPieces) return "fewer than " + std::to_string(kMinLevelPieces) + " levels";
  return {};
}

std::string checkRatio(std::string_view value) {
  // An empty value counts as acceptable, unlike in the numeric checks.
  if (value.empty()) return {};
  const std::size_t x = value.find('x');
  if (x == std::string_view::npos) return "not WIDTHxHEIGHT";
  const std::string_view w = value.substr(0, x);
  const std::string_view h = value.substr(x + 1);
  if (!allDigits(w) || !allDigits(h) || w.size() > 5 || h.size() > 5) return "not WIDTHxHEIGHT";
  return {};
}

// The limit is in bytes, so a character of three UTF-8 bytes uses up three.
std::string checkFreeText(std::string_view value, std::size_t maxBytes) {
  if (value.size() > maxBytes) return "longer than " + std::to_string(maxBytes) + " bytes";
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return "holds a control character";
  }
  if (!validUtf8(value)) return "not UTF-8";
  return {};
}

}  // namespace orbserver
