/*
 * Checks how the game decides that it is online and which texts may be handed to the desktop as
 * links or store identifiers. Taking the host out of an address and knowing a loopback host are
 * tried alone first, then the answer for a whole address. That answer is yes for a service on this
 * machine even when no interface is up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LinkOpener.h"
#include "app/NetworkState.h"

namespace {

TEST(NetworkState, HostOfAnAddress) {
  // The host comes back in lower case, without user, port, path or brackets. A text with no scheme
  // or with an unclosed bracket yields an empty host.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"http://127.0.0.1/", "127.0.0.1"},
      {"http://127.0.0.1:7538/path?q=1", "127.0.0.1"},
      {"https://User@Example.ORG:8443/", "example.org"},
      {"http://[::1]:7538/", "::1"},
      {"http://localhost", "localhost"},
      {"127.0.0.1", ""},
      {"http://[::1", ""},
      {"", ""},
  };
  for (const auto& [url, host] : rows) EXPECT_EQ(urlHost(url), host) << url;
}

TEST(NetworkState, LoopbackHosts) {
  for (const char* h : {"localhost", "127.0.0.1", "127.8.9.10", "::1"})
    EXPECT_TRUE(isLoopbackHost(h)) << h;
  // Names that merely begin like a loopback host have to fail, since such a name can resolve to
  // another machine.
  for (const char* h :
       {"", "10.0.0.1", "128.0.0.1", "example.org", "::2", "localhost.evil", "127.0.0.1.example"})
    EXPECT_FALSE(isLoopbackHost(h)) << h;
}

TEST(NetworkState, OnlineWhenAnInterfaceIsUpOrTheSyncServiceIsLocal) {
  struct Row {
    const char* host;
    bool up;
    bool online;
  };
  for (const Row& r : std::vector<Row>{{"http://sync.example.org/", false, false},
                                       {"http://sync.example.org/", true, true},
                                       {"http://127.0.0.1/", false, true},
                                       {"http://[::1]:7538/", false, true},
                                       {"not an address", false, false}}) {
    // The interface check is passed in as a function, so the rows do not depend on the network of
    // the machine running them.
    const bool online = desktopNetworkAvailable(r.host, [&] { return r.up; });
    EXPECT_EQ(online, r.online) << r.host << " " << r.up;
  }
  // With no interface check to ask, a remote service counts as out of reach.
  EXPECT_FALSE(desktopNetworkAvailable("http://sync.example.org/", nullptr));
}

TEST(LinkOpener, OnlyPlainWebAddressesAndIdentifiers) {
  for (const char* u : {"http://a.example/", "https://a.example/x?y=1&z=%20"})
    EXPECT_TRUE(isWebLink(u)) << u;
  // The leading dash matters because a program handed such an argument can take it for an option.
  for (const char* u : {"", "file:///etc/passwd", "ftp://a/", "-https://a/", "https://a/ b",
                        "https://a/\n", "javascript:alert(1)", "HTTP//a"})
    EXPECT_FALSE(isWebLink(u)) << u;
  // Well formed except for its length of 3008 characters.
  EXPECT_FALSE(isWebLink("https://" + std::string(3000, 'a')));
  EXPECT_FALSE(openWithDesktop("file:///etc/passwd"));

  for (const char* id : {"com.trel.other", "com.Maker_Game2"}) EXPECT_TRUE(isStoreIdentifier(id));
  for (const char* id : {"", "../x", "a/b", "a b", "a;b", ".hidden", "id\x01"})
    EXPECT_FALSE(isStoreIdentifier(id)) << id;
}

}  // namespace
