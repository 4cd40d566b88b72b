/*
 * Decides whether the desktop counts as online. desktopNetworkAvailable takes the host out of the
 * sync address and accepts a loopback host at once; otherwise the answer comes from the caller's
 * interface check. Nothing is cached, so each call reflects the state at that moment.
 */
#include "app/NetworkState.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>

bool nonLoopbackInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
    // getifaddrs lists interfaces without an address too, with a null pointer here.
    if (!i->ifa_addr) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = i->ifa_flags;
    const auto has = [flags](int flag) { return (flags & static_cast<unsigned>(flag)) != 0; };
    // A match ends the loop through its condition, not by a return, so the list is still freed
    // below.
    up = has(IFF_UP) && has(IFF_RUNNING) && !has(IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up;
}

std::string urlHost(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  // The path goes first, so that an "@" or ":" in it is not taken for part of the host. min turns
  // "not found" into the full length.
  rest = rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // Must come before the port is cut off, because an IPv6 address has colons of its own:
  // "[::1]:7538" gives "::1".
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    return close == std::string_view::npos ? std::string() : std::string(rest.substr(1, close - 1));
  }
  rest = rest.substr(0, std::min(rest.find(':'), rest.size()));
  std::string host(rest);
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr v4{};
  const std::string h(host);
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  // Comparing the parsed bytes also accepts longer spellings, such as "0:0:0:0:0:0:0:1".
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1)
    return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
  return false;
}

bool desktopNetworkAvailable(std::string_view syncHostUrl,
                             const std::function<bool()>& interfaceUp) {
  if (isLoopbackHost(urlHost(syncHostUrl))) return true;
  // An empty function counts as offline; calling it would throw.
  return interfaceUp && interfaceUp();
}
