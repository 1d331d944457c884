// What the player types in the address field of the LAN client, read as a
// host and a port, and the other way round, an address of this machine
// written as the other player should type it.
//
//   typed      = host / host ":" port / "[" host "]" [ ":" port ]
//   host       = a name, an IPv4 address, or an IPv6 address (brackets
//                needed only in front of a port; "::1" alone is a bare
//                IPv6 address), with a scope like "%eth0" if it has one
//   port       = 1*5digit, 1 .. 65535
//
// Spaces around the whole text do not count. A bare host uses the port of
// the settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zervik {

struct TServerAddress {
  std::string host;
  int port = 0;

  bool operator==(const TServerAddress&) const = default;
};

// The host and port of `typed`, or nothing when it cannot be read (empty,
// an unclosed bracket, a port that is no number from 1 to 65535).
std::optional<TServerAddress> ParseServerAddress(std::string_view typed, int defaultPort);

// "192.0.2.7:2804", "[2001:db8::7]:2804": what ParseServerAddress reads
// back as `host` and `port`.
std::string FormatServerAddress(const std::string& host, int port);

// Whether `text` holds nothing but spaces and control characters.
bool IsBlankText(std::string_view text);

// `text` without the spaces and control characters around it.
std::string TrimmedText(std::string_view text);

}  // namespace zervik
