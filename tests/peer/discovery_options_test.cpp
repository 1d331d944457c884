// The peer's command line for discovery on the LAN: --find-servers as a
// way of its own, where it asks, and the port a listening peer answers on.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tools/peer/peer_options.h"

namespace zervik {
namespace {

// ParsePeerOptions returns a variant: TPeerOptions on success, or TPeerUsageError with a reason.
// Each test checks the alternative first and prints the reason if parsing failed.
TEST(PeerDiscoveryOptions, FindServersAsksTheLanAtTheDiscoveryPort) {
  const auto parsed = ParsePeerOptions({"--find-servers"});
  ASSERT_TRUE(std::holds_alternative<TPeerOptions>(parsed))
      << std::get<TPeerUsageError>(parsed).reason;
  const TPeerOptions& o = std::get<TPeerOptions>(parsed);
  EXPECT_TRUE(o.findServers);
  EXPECT_FALSE(o.listen);
  // With no --discovery-port the default kDiscoveryPort is used. --find-servers does not set
  // listen.
  EXPECT_EQ(o.discoveryPort, kDiscoveryPort);
  EXPECT_TRUE(o.findAt.empty()) << "no address: the broadcast addresses and ff02::1";
}

// --find-at may be repeated and may be mixed with other options; the addresses keep their order of
// appearance. A link-local address with a zone such as %eth0 is kept whole.
TEST(PeerDiscoveryOptions, FindServersAtGivenAddressesAndPort) {
  const auto parsed = ParsePeerOptions({"--find-servers", "--find-at", "127.0.0.1",
                                        "--discovery-port", "4000", "--find-at", "fe80::1%eth0"});
  ASSERT_TRUE(std::holds_alternative<TPeerOptions>(parsed))
      << std::get<TPeerUsageError>(parsed).reason;
  const TPeerOptions& o = std::get<TPeerOptions>(parsed);
  EXPECT_EQ(o.findAt, (std::vector<std::string>{"127.0.0.1", "fe80::1%eth0"}));
  EXPECT_EQ(o.discoveryPort, 4000);
}

// A listener may be given port 0, which keeps the value 0 in the options. The same 0 is refused
// together with --find-servers, as a row of WhatIsRefused shows.
TEST(PeerDiscoveryOptions, AListenerAnswersOnAnyFreePortWhenToldZero) {
  const auto parsed = ParsePeerOptions({"--listen", "0", "--discovery-port", "0"});
  ASSERT_TRUE(std::holds_alternative<TPeerOptions>(parsed))
      << std::get<TPeerUsageError>(parsed).reason;
  EXPECT_EQ(std::get<TPeerOptions>(parsed).discoveryPort, 0);
  const auto byDefault = ParsePeerOptions({"--listen", "0"});
  EXPECT_EQ(std::get<TPeerOptions>(byDefault).discoveryPort, kDiscoveryPort);
}

// Each row is checked only for a piece of its reason, so the wording around that piece may change.
// An empty --find-at value counts as a missing one, and 65536 is out of range just as "x" is not a
// number.
TEST(PeerDiscoveryOptions, WhatIsRefused) {
  struct TRow {
    std::vector<std::string> args;
    const char* reasonHas;
  };
  const std::vector<TRow> rows = {
      {{"--find-servers", "--listen", "0"}, "exactly one of"},
      {{"--find-servers", "--connect", "127.0.0.1"}, "exactly one of"},
      {{"--connect", "127.0.0.1", "--find-at", "127.0.0.1"}, "--find-at goes with --find-servers"},
      {{"--find-servers", "--discovery-port", "0"}, "not 0"},
      {{"--listen", "0", "--discovery-port", "65536"}, "--discovery-port takes a port"},
      {{"--listen", "0", "--discovery-port", "x"}, "--discovery-port takes a port"},
      {{"--listen", "0", "--discovery-port"}, "needs a value"},
      {{"--find-servers", "--find-at"}, "needs a value"},
      {{"--find-servers", "--find-at", ""}, "needs a value"},
  };
  for (const TRow& row : rows) {
    const auto parsed = ParsePeerOptions(row.args);
    // On failure the last argument is printed to tell the rows apart.
    ASSERT_TRUE(std::holds_alternative<TPeerUsageError>(parsed)) << row.args.back();
    EXPECT_NE(std::get<TPeerUsageError>(parsed).reason.find(row.reasonHas), std::string::npos)
        << std::get<TPeerUsageError>(parsed).reason;
  }
}

}  // namespace
}  // namespace zervik
