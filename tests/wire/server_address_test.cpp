// What the player types in the LAN client's address field, read as a host
// and a port; and the server's own addresses written so that reading them
// back gives the same host and port.
#include "protocol/server_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zervik {
namespace {

constexpr int kSettingsPort = 2804;

struct TAddressRow {
  const char* name;
  const char* typed;
  std::optional<TServerAddress> read;  // nothing: cannot be read
};

void PrintTo(const TAddressRow& row, std::ostream* out) { *out << '"' << row.typed << '"'; }

class ParseServerAddressTest : public ::testing::TestWithParam<TAddressRow> {};

TEST_P(ParseServerAddressTest, ReadsHostAndPort) {
  const TAddressRow& row = GetParam();
  const std::optional<TServerAddress> read = ParseServerAddress(row.typed, kSettingsPort);
  ASSERT_EQ(read.has_value(), row.read.has_value()) << row.typed;
  if (!read) return;
  EXPECT_EQ(read->host, row.read->host);
  EXPECT_EQ(read->port, row.read->port);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ParseServerAddressTest,
    ::testing::Values(
        // Bare: the port of the settings.
        TAddressRow{"Name", "chess-box", TServerAddress{"chess-box", kSettingsPort}},
        TAddressRow{"Ipv4", "192.0.2.7", TServerAddress{"192.0.2.7", kSettingsPort}},
        TAddressRow{"BareIpv6", "::1", TServerAddress{"::1", kSettingsPort}},
        TAddressRow{"BareIpv6Full", "2001:db8::7", TServerAddress{"2001:db8::7", kSettingsPort}},
        TAddressRow{"BareIpv6LooksLikeAPort", "2001:db8::2804",
                    TServerAddress{"2001:db8::2804", kSettingsPort}},
        TAddressRow{"BareIpv6WithScope", "fe80::1%eth0",
                    TServerAddress{"fe80::1%eth0", kSettingsPort}},
        TAddressRow{"BracketedIpv6", "[::1]", TServerAddress{"::1", kSettingsPort}},
        TAddressRow{"SpacesAround", "  192.0.2.7\t", TServerAddress{"192.0.2.7", kSettingsPort}},
        // With a port of their own.
        TAddressRow{"NameAndPort", "chess-box:3000", TServerAddress{"chess-box", 3000}},
        TAddressRow{"Ipv4AndPort", "192.0.2.7:1", TServerAddress{"192.0.2.7", 1}},
        TAddressRow{"Ipv4AndHighestPort", "192.0.2.7:65535", TServerAddress{"192.0.2.7", 65535}},
        TAddressRow{"Ipv6AndPort", "[2001:db8::7]:2805", TServerAddress{"2001:db8::7", 2805}},
        TAddressRow{"Ipv6WithScopeAndPort", "[fe80::1%eth0]:2805",
                    TServerAddress{"fe80::1%eth0", 2805}},
        TAddressRow{"PortWithLeadingZero", "192.0.2.7:02804", TServerAddress{"192.0.2.7", 2804}},
        TAddressRow{"SpacesAroundWithPort", " [::1]:9 ", TServerAddress{"::1", 9}},
        // What cannot be read.
        TAddressRow{"Empty", "", std::nullopt}, TAddressRow{"OnlySpaces", "  \t ", std::nullopt},
        TAddressRow{"PortZero", "192.0.2.7:0", std::nullopt},
        TAddressRow{"PortTooHigh", "192.0.2.7:65536", std::nullopt},
        TAddressRow{"PortTooLong", "192.0.2.7:000001", std::nullopt},
        TAddressRow{"PortNotANumber", "chess-box:http", std::nullopt},
        TAddressRow{"PortMissing", "chess-box:", std::nullopt},
        TAddressRow{"PortNegative", "chess-box:-1", std::nullopt},
        TAddressRow{"PortWithoutHost", ":2804", std::nullopt},
        TAddressRow{"UnclosedBracket", "[::1", std::nullopt},
        TAddressRow{"EmptyBrackets", "[]:2804", std::nullopt},
        TAddressRow{"TextAfterBracket", "[::1]2804", std::nullopt},
        TAddressRow{"StrayClosingBracket", "::1]:2804", std::nullopt},
        TAddressRow{"BracketedPortMissing", "[::1]:", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's lines: what the other player types is read back as the
// server's own address and port.
TEST(FormatServerAddress, ReadsBackAsItsHostAndPort) {
  const struct {
    const char* host;
    int port;
    const char* shown;
  } rows[] = {
      {"192.0.2.7", 2804, "192.0.2.7:2804"},
      {"2001:db8::7", 2804, "[2001:db8::7]:2804"},
      {"fd00::1", 65535, "[fd00::1]:65535"},
      {"chess-box", 1, "chess-box:1"},
  };
  for (const auto& row : rows) {
    const std::string shown = FormatServerAddress(row.host, row.port);
    EXPECT_EQ(shown, row.shown);
    // Another default port shows that the port comes from the text.
    const std::optional<TServerAddress> read = ParseServerAddress(shown, row.port + 1);
    ASSERT_TRUE(read) << shown;
    EXPECT_EQ(read->host, row.host);
    EXPECT_EQ(read->port, row.port);
  }
}

TEST(BlankText, OnlySpacesAndControlsAreBlank) {
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText(" \t\r\n"));
  EXPECT_FALSE(IsBlankText(" a "));
  EXPECT_FALSE(IsBlankText("Ё"));  // every byte of a Cyrillic letter is above the spaces
  EXPECT_EQ(TrimmedText("  Алиса Б.\t"), "Алиса Б.");
  EXPECT_EQ(TrimmedText(" \n "), "");
  EXPECT_EQ(TrimmedText("x"), "x");
}

}  // namespace
}  // namespace zervik
