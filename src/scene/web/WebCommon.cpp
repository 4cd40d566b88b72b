#include <cctype>

#include "scene/render/ImageDecode.h"
#include "scene/system/Log.h"
#include "scene/web/WebInternal.h"

// What every transfer engine shares: the address checks, the request's outcome and forms.
namespace scene {

std::string lowerScheme(std::string_view url) {
  std::size_t end = url.find("://");
  if (end == std::string_view::npos) return {};
  std::string scheme(url.substr(0, end));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

// Why an address is not fetched at all; empty when it may be.
std::string refusal(std::string_view url, bool fileAllowed) {
  const std::string scheme = lowerScheme(url);
  if (!(scheme == "http" || scheme == "https" || (scheme == "file" && fileAllowed)))
    return "address scheme \"" + scheme + "\" is not allowed";
  if (url.find('\0') != std::string_view::npos) return "address holds a NUL byte";
  return {};
}

void logOutcome(const WebRequest& request) {
  if (request.ok())
    Log::debug("web: ", request.url(), " done, ", request.bytes().size(), " bytes");
  else
    Log::warn("web: ", request.url(), " failed: ", request.error());
}

std::shared_ptr<WebRequest> WebRequest::forUrl(std::string_view url) {
  auto request = std::make_shared<WebRequest>();
  request->url_ = std::string(url);
  return request;
}

void WebRequest::refuse(std::string why) {
  done_ = true;
  error_ = std::move(why);
  Log::warn("web: ", url_, " refused: ", error_);
}

std::string WebRequest::text() const {
  std::size_t skip = 0;
  if (body_.size() >= 3 && body_[0] == 0xef && body_[1] == 0xbb && body_[2] == 0xbf) skip = 3;
  return std::string(body_.begin() + static_cast<std::ptrdiff_t>(skip), body_.end());
}

std::optional<Image> WebRequest::image() const {
  if (!ok()) return std::nullopt;
  return decodeImage(body_);
}

std::string formEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      out.push_back(c);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0xfu]);
    }
  }
  return out;
}

std::string formEncode(const WebFormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out.push_back('&');
    out += formEncode(name);
    out.push_back('=');
    out += formEncode(value);
  }
  return out;
}

}  // namespace scene
