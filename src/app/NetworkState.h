#pragma once

#include <functional>
#include <string>
#include <string_view>

// Whether the desktop counts as online for the game. The game only knows "0" (no network) or
// anything else (network). The rule: online when some interface other than loopback is up and
// running with an address, or when the sync service is configured on this machine's loopback
// (the reference server runs locally, so the game can sync without any outside network).

// getifaddrs: an IPv4 or IPv6 interface, up and running, not loopback.
bool nonLoopbackInterfaceUp();
// The host of an address such as "http://127.0.0.1:7538/path" or "http://[::1]/"; empty when
// the address has none.
std::string urlHost(std::string_view url);
// "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(std::string_view host);
bool desktopNetworkAvailable(std::string_view syncHostUrl,
                             const std::function<bool()>& interfaceUp);
