/*
 * Reads a typed server address as a host and a port, and writes a host and port back as text.
 * ParseServerAddress trims the text first, then reads it in one of three ways: a bracketed host, a
 * single colon before a port, or the whole text as a bare host with the default port. ParsePort
 * checks every port the same way. FormatServerAddress puts brackets around any host that contains
 * a colon.
 */
#include "protocol/server_address.h"

#include <algorithm>

namespace zervik {

namespace {

constexpr int kMaxPort = 65535;

// Spaces, tabs, line breaks and other control characters; every byte of a
// multi-byte UTF-8 character is above them.
bool IsSpace(char ch) { return static_cast<unsigned char>(ch) <= ' ' || ch == '\x7f'; }

std::optional<int> ParsePort(std::string_view text) {
  // At most five digits keeps the value under 100000, so port * 10 cannot overflow an int.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    port = port * 10 + (ch - '0');
  }
  if (port < 1 || port > kMaxPort) return std::nullopt;
  return port;
}

}  // namespace

bool IsBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), IsSpace); }

std::string TrimmedText(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
  // base() points one past the last non-space byte. For all-space text, first is end() and last is
  // begin(), so the check below returns empty.
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsSpace).base();
  if (first >= last) return {};
  return std::string(first, last);
}

std::optional<TServerAddress> ParseServerAddress(std::string_view typed, int defaultPort) {
  const std::string text = TrimmedText(typed);
  if (text.empty()) return std::nullopt;

  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    // A close bracket at index 1 means "[]", which has no host.
    if (close == std::string::npos || close == 1) return std::nullopt;
    const std::string host = text.substr(1, close - 1);
    const std::string_view rest = std::string_view(text).substr(close + 1);
    if (rest.empty()) return TServerAddress{host, defaultPort};
    if (rest.front() != ':') return std::nullopt;
    const std::optional<int> port = ParsePort(rest.substr(1));
    if (!port) return std::nullopt;
    return TServerAddress{host, *port};
  }
  // A "]" without an opening "[" is rejected.
  if (text.find(']') != std::string::npos) return std::nullopt;

  const std::size_t colon = text.find(':');
  // No colon: a name or an IPv4 address. Two or more: an IPv6 address
  // without brackets, which cannot carry a port.
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
    return TServerAddress{text, defaultPort};
  // ":2804" has a port but no host.
  if (colon == 0) return std::nullopt;
  // For "host:", the empty rest makes ParsePort return nothing.
  const std::optional<int> port = ParsePort(std::string_view(text).substr(colon + 1));
  if (!port) return std::nullopt;
  return TServerAddress{text.substr(0, colon), *port};
}

std::string FormatServerAddress(const std::string& host, int port) {
  // For example, "::1" with port 2804 is written as "[::1]:2804".
  const bool v6 = host.find(':') != std::string::npos;
  const std::string shown = v6 ? "[" + host + "]" : host;
  return shown + ":" + std::to_string(port);
}

}  // namespace zervik
