/*
 * Serves files from a content folder for GET and HEAD, and reads the version number out of the
 * level list kept there. A request passes through resolve(), which turns the raw target into a
 * real path or a refusal, then readFile(), which loads the whole file under a size cap, and
 * contentTypeFor(), which labels it by extension. Failures travel as a status or an empty optional
 * plus a reason; the reason goes into the reply's note, while the client gets a short fixed text.
 * No state is kept between calls.
 */
#include "ContentFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

namespace orbserver {
namespace {

constexpr std::size_t kMaxTargetBytes = 1024;
constexpr std::size_t kMaxSegments = 16;
constexpr std::uintmax_t kMaxLevelListBytes = 1024u * 1024u;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `status` stays 200 only when `file` is set; a refusal carries another status, a reason in `why`
// and an empty `file`.
struct Resolved {
  std::filesystem::path file;
  int status = 200;
  std::string why;
};

Resolved refuse(int status, std::string why) {
  Resolved r;
  r.status = status;
  r.why = std::move(why);
  return r;
}

bool within(const std::filesystem::path& root, const std::filesystem::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

// Checks the text first and asks the file system only about names that passed. Escapes are decoded
// exactly once, so %2541 becomes the name %41 and not the letter A.
Resolved resolve(const std::filesystem::path& root, std::string_view target) {
  if (target.size() > kMaxTargetBytes) return refuse(414, "target longer than 1024 bytes");
  if (target.empty() || target.front() != '/') return refuse(400, "target is not an absolute path");
  const std::size_t query = target.find_first_of("?#");
  const std::string_view raw = target.substr(0, query);
  std::string decoded;
  decoded.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return refuse(400, "control, space or non-ASCII byte in the path");
    if (c == '\\') return refuse(400, "backslash in the path");
    if (c != '%') {
      decoded.push_back(c);
      continue;
    }
    // An escape needs two more bytes: "/%4" has size 3 and fails at i = 1, while "/%41" has size 4
    // and yields 4 * 16 + 1 = 65, the letter A.
    if (i + 2 >= raw.size()) return refuse(400, "bad %-escape");
    const int hi = hexDigit(raw[i + 1]);
    const int lo = hexDigit(raw[i + 2]);
    if (hi < 0 || lo < 0) return refuse(400, "bad %-escape");
    const auto byte = static_cast<unsigned char>(hi * 16 + lo);
    // This has to be caught before the byte is stored: once decoded, it could not be told from a
    // real separator in the split below.
    if (byte == '/' || byte == '\\') return refuse(400, "encoded separator in the path");
    if (byte < 0x20 || byte == 0x7f) return refuse(400, "encoded control character in the path");
    decoded.push_back(static_cast<char>(byte));
    i += 2;
  }
  std::vector<std::string> segments;
  std::size_t start = 1;
  // The `<=` lets a trailing slash produce a last, empty segment: "/a/" gives "a" and "", answered
  // 404 as a folder, while the empty segment inside "/a//b" is a 400.
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    segments.push_back(decoded.substr(start, end - start));
    start = end + 1;
  }
  if (segments.size() > kMaxSegments) return refuse(400, "path too deep");
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const std::string& s = segments[k];
    if (s == "." || s == "..") return refuse(400, "dot segment in the path");
    if (s.empty()) {
      if (k + 1 == segments.size()) return refuse(404, "no folder listings");
      return refuse(400, "empty segment in the path");
    }
    if (s.front() == '.') return refuse(404, "hidden file");
  }
  std::filesystem::path joined = root;
  for (const std::string& s : segments) joined /= s;
  // Symbolic links may point anywhere: compare the real paths.
  std::error_code ec;
  // canonical() fails for a path that does not exist. For the root that is the server's own
  // trouble, hence 500; for the joined path it means 404.
  const std::filesystem::path realRoot = std::filesystem::canonical(root, ec);
  if (ec) return refuse(500, "content folder unavailable: " + ec.message());
  const std::filesystem::path real = std::filesystem::canonical(joined, ec);
  if (ec) return refuse(404, "no such file");
  if (!within(realRoot, real)) return refuse(404, "resolves outside the content folder");
  if (!std::filesystem::is_regular_file(real, ec)) return refuse(404, "not a file");
  Resolved r;
  r.file = real;
  return r;
}

std::optional<std::string> readFile(const std::filesystem::path& file, std::uintmax_t cap,
                                    std::string& why) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    why = "cannot size the file: " + ec.message();
    return std::nullopt;
  }
  // Tested before the buffer is allocated; a file of exactly `cap` bytes is still accepted.
  if (size > cap) {
    why = "file larger than the cap of " + std::to_string(cap) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot open the file";
    return std::nullopt;
  }
  std::string body;
  body.resize(static_cast<std::size_t>(size));
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  // A file that shrank after it was sized ends up here; one that grew is cut at the size measured
  // above.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    why = "short read";
    return std::nullopt;
  }
  return body;
}

}  // namespace

std::string contentTypeFor(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".xml") return "application/xml";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

HttpReply serveContent(const std::filesystem::path& root, std::string_view method,
                       std::string_view target) {
  if (method != "GET" && method != "HEAD") {
    HttpReply r = HttpReply::text(405, "only GET and HEAD", "method not allowed");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  const Resolved where = resolve(root, target);
  if (where.status != 200) {
    return HttpReply::text(where.status, where.status == 404 ? "not found" : "refused", where.why);
  }
  std::string why;
  auto body = readFile(where.file, kMaxContentFileBytes, why);
  if (!body) return HttpReply::text(500, "cannot read the file", why);
  // HEAD takes the same path as GET and fills in the body too; libmicrohttpd sends only the
  // headers for HEAD, with the length the body would have.
  HttpReply r;
  r.contentType = contentTypeFor(where.file);
  r.note = std::to_string(body->size()) + " bytes";
  r.body = std::move(*body);
  return r;
}

std::int32_t levelListVersion(const std::filesystem::path& root, std::string& note) {
  const std::filesystem::path file = root / std::filesystem::path(std::string(kLevelListPath));
  std::string why;
  auto text = readFile(file, kMaxLevelListBytes, why);
  if (!text) {
    note = "level list " + file.string() + ": " + why;
    return 1;
  }
  // The last argument turns exceptions off, so malformed JSON comes back as a discarded value.
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    note = "level list " + file.string() + " is not a JSON object";
    return 1;
  }
  const auto it = doc.find("Version");
  if (it == doc.end() || !it->is_number_integer()) {
    note = "level list " + file.string() + " has no integer \"Version\"";
    return 1;
  }
  // Read as 64 bits so that the range test sees the real number: 2147483648 is refused instead of
  // wrapping to a negative version.
  const auto v = it->get<std::int64_t>();
  if (v < 1 || v > std::numeric_limits<std::int32_t>::max()) {
    note = "level list " + file.string() + " has a \"Version\" outside 1..2147483647";
    return 1;
  }
  return static_cast<std::int32_t>(v);
}

}  // namespace orbserver
